#include "frontend/TText.h"

#include <cstdlib>
#include <cstring>

#include "app/ClumpHelpers.h"
#include "app/DebugLog.h"
#include "app/FileInterface.h"
#include "app/Memory.h"
#include "app/TIniFile.h"
#include "app/TRenderEngine.h"
#include "gfx/Charset.h"
#include "gfx/CharsetFont.h"
#include "gfx/Camera.h"
#include "gfx/Raster.h"
#include "race/TEntity.h"
#include "sfx/TCamera.h"

TText* gTText = nullptr;

namespace {

void ClearQueue(TList<TTextRecord>& queue) {
  for (auto* node = queue.head; node; node = node->next) MemFree(node->value.text);
  queue.Clear();
}

// Screen pixels (from the top left) of a text over an entity: its clump's position projected on
// the camera; false when it has no clump or lies behind the camera.
bool EntityScreenPosition(TEntity* entity, gfx::Camera* camera, float* x, float* y) {
  gfx::Frame* frame = entity->clump ? entity->clump->GetFrame() : nullptr;
  if (!frame || !camera) return false;
  const gfx::V3d point = frame->GetLTM().pos;
  if (gfx::TransformPoint(point, camera->ViewMatrix()).z <= 0) return false;
  const gfx::V2d screen = CameraProjectPoint(point, camera);
  *x = screen.x;
  *y = screen.y;
  return true;
}

// The real fonts come with the front end's drawing; until then texts are printed with the
// kit's debug charset. Positions are on the 640 x 480 screen with y from the bottom edge.
void DrawRecord(const TTextRecord& record, TCamera* camera) {
  const gfx::Raster* raster = camera->camera ? camera->camera->raster : nullptr;
  if (!raster) return;
  const auto width = static_cast<float>(raster->width), height = static_cast<float>(raster->height);
  float x = record.x * width / 640.0f;
  float y = height - record.y * height / 480.0f - gfx::kCharsetCellHeight;
  if (record.entity && !EntityScreenPosition(record.entity, camera->camera, &x, &y)) return;
  gfx::CharsetPrint(gCharsetWhite, record.text, static_cast<int>(x), static_cast<int>(y));
}

int DrawQueue(TList<TTextRecord>& queue, TCamera* camera) {
  if (!camera) return 0;
  for (auto* node = queue.head; node; node = node->next) DrawRecord(node->value, camera);
  ClearQueue(queue);
  return 1;
}

void RemoveFrom(TList<TTextRecord>& queue, const TEntity* entity) {
  for (auto* node = queue.head; node;) {
    if (node->value.entity != entity) {
      node = node->next;
      continue;
    }
    MemFree(node->value.text);
    node = queue.Remove(node);
  }
}

// A text line: the decimal index, a TAB, then the text up to the line end, kept byte for byte.
// Other lines are comments. The first line of an index wins.
void AddTextLine(TList<TTextEntry>& texts, const char* line) {
  if (line[0] < '0' || line[0] > '9') return;
  const char* tab = std::strchr(line, '\t');
  if (!tab) return;
  const auto index = static_cast<int16_t>(std::strtol(line, nullptr, 10));
  for (auto* node = texts.head; node; node = node->next)
    if (node->value.index == index) return;
  char* copy = MemCopyText(tab + 1);
  if (copy && !texts.Append({index, copy})) MemFree(copy);
}

}  // namespace

TText::~TText() {
  ClearTexts();
  ClearPopupTexts();
  for (auto* node = texts.head; node; node = node->next) MemFree(node->value.text);
  texts.Clear();
}

int TText::Init() { return gCharsetWhite ? 1 : 0; }

int TText::LoadTexts() {
  void* file = gFileInterface->open("TEXTES\\Textes.txt", "rb");
  if (!file) {
    DebugPrintf("ERROR in TText::LoadTexts(): Cannot open the file 'TEXTES\\Textes.txt' !");
    return 0;
  }
  const uint32_t length = GetFileLength(file);
  // The contents are text: a NUL byte ends them, and the last line needs no line end.
  auto* content = static_cast<char*>(MemAlloc(static_cast<size_t>(length) + 3));
  if (!content) {
    gFileInterface->close(file);
    DebugPrintf("ERROR in TText::LoadTexts(): Cannot allocate %u bytes for the texts !", length);
    return 0;
  }
  const size_t got = gFileInterface->read(content, 1, length, file);
  gFileInterface->close(file);
  std::memcpy(content + strnlen(content, got), "\r\n", 3);
  for (const char* pos = content; *pos; pos = std::strchr(pos, '\n') + 1) {
    char* line = IniNextLine(pos);
    if (!line) break;
    AddTextLine(texts, line);
    MemFree(line);
  }
  MemFree(content);
  return 1;
}

const char* TText::GetTextAtIndex(int32_t index) const {
  for (auto* node = texts.head; node; node = node->next)
    if (node->value.index == index) return node->value.text;
  DebugPrintf("ERROR in TText::GetTextAtIndex(): Cannot find the text at index '%d' !", index);
  return nullptr;
}

int TText::PrintString(const char* text, float x, float y, TEntity* entity, bool popup) {
  if (!text || (!entity && (x < 0 || y < 0))) return 0;
  char* copy = MemCopyText(text);
  if (!copy) return 0;
  if (!(popup ? popupQueue : queue).Append({copy, x, y, entity})) {
    MemFree(copy);
    return 0;
  }
  return 1;
}

int TText::PrintTextOnCamera(TCamera* camera) { return DrawQueue(queue, camera); }

int TText::PrintPopupTextOnCamera(TCamera* camera) { return DrawQueue(popupQueue, camera); }

void TText::ClearTexts() { ClearQueue(queue); }

void TText::ClearPopupTexts() { ClearQueue(popupQueue); }

int TText::RemoveEntityTexts(TEntity* entity) {
  RemoveFrom(queue, entity);
  RemoveFrom(popupQueue, entity);
  return 1;
}
