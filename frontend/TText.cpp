#include "frontend/TText.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/DebugLog.h"
#include "core/FileInterface.h"
#include "core/Memory.h"
#include "core/NameHash.h"
#include "core/PlayerNotices.h"
#include "render/AtomicRenderModes.h"
#include "render/VirtualScreen.h"
#include "core/TIniFile.h"
#include "frontend/Camera2d.h"
#include "frontend/TInterfaceMenu.h"
#include "gfx/Camera.h"
#include "gfx/Font2d.h"
#include "gfx/Frame.h"
#include "gfx/Matrix.h"
#include "gfx/Clump.h"
#include "gfx/Toolkit2d.h"
#include "race/TEntity.h"
#include "sfx/TCamera.h"

TText* gTText = nullptr;

namespace {

constexpr const char* kFontFolder = "TEXTES\\FONTS\\";
constexpr const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ ";

void ClearQueue(TList<TTextRecord>& queue) {
  for (auto* node = queue.head; node; node = node->next) MemFree(node->value.text);
  queue.Clear();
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
// Lines that do not start with a digit are comments. The index keeps its low 16 bits, as the
// game's texts files expect. The first line of an index wins; a line without its tab and a
// repeated index are logged with the line's number, since either hides a text from the game.
void AddTextLine(TList<TTextEntry>& texts, const char* line, int lineNumber) {
  if (line[0] < '0' || line[0] > '9') return;
  const char* tab = std::strchr(line, '\t');
  if (!tab) {
    DebugPrintf("ERROR in TText::LoadTexts(): line %d of 'TEXTES\\Textes.txt' has no tab after its index !",
                lineNumber);
    return;
  }
  const auto index = static_cast<int16_t>(static_cast<uint16_t>(std::strtoul(line, nullptr, 10)));
  for (auto* node = texts.head; node; node = node->next) {
    if (node->value.index != index) continue;
    DebugPrintf("ERROR in TText::LoadTexts(): line %d of 'TEXTES\\Textes.txt' repeats the index %d, the first text "
                "is kept !",
                lineNumber, index);
    return;
  }
  char* copy = MemCopyText(tab + 1);
  if (copy && !texts.Append({index, copy})) MemFree(copy);
}

// Colour 1 on the left corners, colour 2 on the right ones.
void PaintBrush(gfx::Brush2d* brush, gfx::Rgba colour1, gfx::Rgba colour2) {
  brush->texture = nullptr;
  brush->colors[0] = brush->colors[3] = colour1;
  brush->colors[1] = brush->colors[2] = colour2;
}

// Whether the entity's frame lies in front of the camera: a box behind it would project mirrored.
bool InFront(TEntity* entity, gfx::Camera* camera) {
  gfx::Frame* frame = entity->clump ? entity->clump->GetFrame() : nullptr;
  return frame && gfx::TransformPoint(frame->GetLTM().pos, camera->ViewMatrix()).z > 0;
}

}  // namespace

TText::~TText() {
  ClearTexts();
  ClearPopupTexts();
  for (auto* node = texts.head; node; node = node->next) MemFree(node->value.text);
  texts.Clear();
  for (auto* node = fonts.head; node; node = node->next) gfx::Font2dDestroy(node->value);
  fonts.Clear();
  MemFree(alphabet);
  gfx::Brush2dDestroy(brush);
}

int TText::Init() {
  LoadFont(kDefaultFont);
  if (!brush) brush = gfx::Brush2dCreate();
  if (!brush) {
    DebugPrintf("ERROR in TText::TText(): Cannot create the brush !");
    return 0;
  }
  return 1;
}

int TText::LoadTexts() {
  void* file = gFileInterface->open("TEXTES\\Textes.txt", "rb");
  if (!file) {
    DebugPrintf("ERROR in TText::LoadTexts(): Cannot open the file 'TEXTES\\Textes.txt' !");
    // Without them the race shows no countdown, no "WRONG WAY" and no module names, and nothing
    // else says why. A damaged member of an archive was told as it failed to open.
    if (!gFileInterface->exists("TEXTES\\Textes.txt"))
      TellPlayer("the game's texts are missing: no TEXTES\\Textes.txt in BIGFILES\\LOC.BFZ, BIGFILES\\DATA.BFZ or "
                 "the data folder; copy the game's data again");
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
  if (got != length) {
    DebugPrintf("ERROR in TText::LoadTexts(): Cannot read the file 'TEXTES\\Textes.txt' !");
    MemFree(content);
    return 0;
  }
  std::memcpy(content + strnlen(content, got), "\r\n", 3);
  int lineNumber = 1;
  for (const char* pos = content; *pos; pos = std::strchr(pos, '\n') + 1, ++lineNumber) {
    char* line = IniNextLine(pos);
    if (!line) break;
    AddTextLine(texts, line, lineNumber);
    MemFree(line);
  }
  MemFree(content);
  return 1;
}

int TText::LoadFont(const char* name) { return GetFont(name) ? 1 : 0; }

gfx::Font2d* TText::GetFont(const char* name) {
  if (!name) return nullptr;
  const uint64_t key = NameHash64(name);
  if (auto* node = fonts.Find(key)) return node->value;
  gfx::Font2dSetPath(kFontFolder);
  gfx::Font2d* font = gfx::Font2dRead(name);
  if (!font) {
    DebugPrintf("ERROR in TText::LoadFont(%s): The font can't be loaded !", name);
    return nullptr;
  }
  if (!fonts.InsertUnique(key, font)) {
    gfx::Font2dDestroy(font);
    return nullptr;
  }
  return font;
}

const char* TText::GetTextAtIndex(int32_t index) const {
  for (auto* node = texts.head; node; node = node->next)
    if (node->value.index == index) return node->value.text;
  DebugPrintf("ERROR in TText::GetTextAtIndex(): Cannot find the text at index '%d' !", index);
  return nullptr;
}

int TText::PrintText(int32_t index, const char* font, int32_t size, int32_t justification, gfx::Rgba colour1,
                     gfx::Rgba colour2, gfx::V2d position, TEntity* entity) {
  if (!GetTextAtIndex(index)) return 0;
  return Queue(nullptr, index, font, size, justification, colour1, colour2, position, entity);
}

int TText::PrintString(const char* text, const char* font, int32_t size, int32_t justification, gfx::Rgba colour1,
                       gfx::Rgba colour2, gfx::V2d position, TEntity* entity) {
  if (!text) return 0;
  return Queue(text, 0, font, size, justification, colour1, colour2, position, entity);
}

// Texts printed by the scripts of an open popup while they run go with the popup's picture.
int TText::Queue(const char* text, int32_t index, const char* font, int32_t size, int32_t justification,
                 gfx::Rgba colour1, gfx::Rgba colour2, gfx::V2d position, TEntity* entity) {
  if (!font || size <= 0 || (!entity && (position.x < 0 || position.y < 0))) return 0;
  if (!GetFont(font)) return 0;
  char* copy = nullptr;
  if (text && !(copy = MemCopyText(text))) return 0;
  const TTextRecord record{copy,     index,      TNameKey::From(NameHash64(font)), size, colour1, colour2,
                           position.x, position.y, entity,                           justification};
  const bool popup = gTInterfaceMenu && gTInterfaceMenu->HasPopup() && !gTInterfaceMenu->mainInterfaceBlocked;
  if (!(popup ? popupQueue : queue).Append(record)) {
    MemFree(copy);
    return 0;
  }
  return 1;
}

int TText::PrintTextOnCamera(TCamera* camera) { return DrawQueue(queue, camera, "PrintTextOnCamera"); }

int TText::PrintPopupTextOnCamera(TCamera* camera) {
  ClearQueue(popupShown);
  for (auto* node = popupQueue.head; node; node = node->next) {
    TTextRecord shown = node->value;
    if (shown.text && !(shown.text = MemCopyText(shown.text))) continue;
    if (!popupShown.Append(shown)) MemFree(shown.text);
  }
  return DrawQueue(popupQueue, camera, "PrintPopupTextOnCamera");
}

int TText::PrintShownPopupTextOnCamera(TCamera* camera) {
  return DrawQueue(popupShown, camera, "PrintShownPopupTextOnCamera", true);
}

int TText::DrawQueue(TList<TTextRecord>& list, TCamera* camera, const char* caller, bool keep) {
  if (!camera) return 0;
  SetAlphaBlending();
  float width = 0, height = 0;
  if (!brush) {
    DebugPrintf("ERROR in TText::%s(): 'brush' is NULL !", caller);
  } else if (Bind2dToCamera(camera, &width, &height)) {
    for (auto* node = list.head; node; node = node->next) {
      const TTextRecord& record = node->value;
      // A text or font that went away since the record was queued is skipped.
      const char* text = record.text;
      if (!text) {
        for (auto* entry = texts.head; entry && !text; entry = entry->next)
          if (entry->value.index == record.index) text = entry->value.text;
      }
      auto* font = fonts.Find(record.font);
      if (!text || !font) continue;
      if (record.entity)
        ShowText(record, text, font->value, camera);
      else
        ShowTextAt(record, text, font->value);
    }
  }
  if (!keep) ClearQueue(list);
  return 1;
}

void TText::ShowTextAt(const TTextRecord& record, const char* text, gfx::Font2d* font) {
  const VirtualScreen screen = VirtualScreen::Of2dCamera();
  PaintBrush(brush, record.colour1, record.colour2);
  gfx::V2d anchor = screen.ToPixels(record.x, record.y);
  gfx::Font2dShow(font, text, screen.Size(static_cast<float>(record.size)), &anchor, brush);
}

// The text over an entity is an eighth smaller than at a place, and sits in the entity's box,
// raised by half the lines it takes.
void TText::ShowText(const TTextRecord& record, const char* text, gfx::Font2d* font, TCamera* camera) {
  float box[4];
  float width = 0, height = 0;
  gfx::Get2dClipSize(&width, &height);
  if (!InFront(record.entity, camera->camera)) return;
  if (!record.entity->ComputeScreenBox(camera->camera, box)) {
    DebugPrintf("ERROR in TText::ShowText(): Can't compute the 2D-bbox !");
    return;
  }
  box[0] *= width;
  box[2] *= width;
  box[1] *= height;
  box[3] *= height;
  const float h = VirtualScreen(width, height).Size(static_cast<float>(record.size - record.size / 8));
  const float w = gfx::Font2dStringWidth(font, text, h);
  if (box[2] > 0) box[1] = box[1] - box[3] / 2 + (std::floor(w / box[2]) + 1.5f) * h / 2;
  PaintBrush(brush, record.colour1, record.colour2);
  gfx::Font2dFlowString(font, text, h, box, record.justification, brush);
}

void TText::ClearTexts() { ClearQueue(queue); }

void TText::ClearPopupTexts() {
  ClearQueue(popupQueue);
  ClearQueue(popupShown);
}

int TText::RemoveEntityTexts(TEntity* entity) {
  RemoveFrom(queue, entity);
  RemoveFrom(popupQueue, entity);
  RemoveFrom(popupShown, entity);
  return 1;
}

int TText::LoadAlphabet(int32_t) {
  char* copy = MemCopyText(kAlphabet);
  if (!copy) {
    DebugPrintf("ERROR in TText::LoadAlphabet(): Can't allocate memory for 'alphabet' !");
    return 0;
  }
  MemFree(alphabet);
  alphabet = copy;
  alphabetSize = static_cast<uint8_t>(std::strlen(kAlphabet));
  return 1;
}
