/*
 * Reads a model file into a clump and moves it to the origin of its world. The constructor opens
 * the stream, finds the clump chunk, reads it, places its frame and runs ClumpCheck. It returns
 * early with clump still null when the file, the chunk or the read fails, so users of the object
 * test clump first.
 */
#include "render/TRwObject.h"


#include "render/ClumpHelpers.h"
#include "core/DebugLog.h"
#include "core/Memory.h"
#include "render/TRenderEngine.h"
#include "gfx/Clump.h"
#include "gfx/ClumpStream.h"
#include "gfx/Frame.h"
#include "gfx/Stream.h"

TRwObject::TRwObject(const char* objectName, const char* path, int interface) {
  // Copied before the first early return, so that a model that fails to load has its name too.
  name = MemCopyText(objectName ? objectName : "");
  gfx::Stream* stream = path ? gfx::Stream::OpenFile(path, gfx::Stream::Access::Read) : nullptr;
  if (!stream) {
    DebugPrintf("TRwObject(%s) : impossible d'ouvrir ce fichier", path ? path : "");
    return;
  }
  gfx::ChunkHeader header;
  if (!stream->FindChunk(gfx::kChunkClump, &header)) {
    DebugPrintf("TRwObject(%s) : impossible de trouver un shunck", path);
    gfx::Stream::Close(stream);
    return;
  }
  clump = gfx::ReadClump(*stream);
  gfx::Stream::Close(stream);
  if (!clump) return;
  if (gTRenderEngine && clump->GetFrame()) {
    const gfx::V3d origin = interface ? gTRenderEngine->interfaceOrigin : gTRenderEngine->trackOrigin;
    // Postcombine adds the origin after the frame's own transform, so the file's rotation and
    // scale do not alter the offset.
    clump->GetFrame()->Translate(origin, gfx::CombineOp::Postcombine);
  }
  ClumpCheck(clump);
}

TRwObject::~TRwObject() {
  if (clump) gfx::Clump::Destroy(clump);
  MemFree(name);
}
