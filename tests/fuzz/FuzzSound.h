#pragma once
// For the sound files' targets: a file's stream played as the game plays its music.
#include <cstdint>
#include <functional>

class SoundManager;
struct StreamCallbacks;
struct SoundStreamRecord;

namespace fuzz {

// Opens a stream with the callbacks given, the way the target reads its file; 1 when open.
using StreamOpener = std::function<int32_t(SoundManager& manager, const StreamCallbacks* callbacks, uint32_t flags,
                                           SoundStreamRecord** stream)>;

// Opens the stream on the sound library, started once for the process in the game's mode on the
// mixer's wave-file output, with the game's music flags (at the stored volume, looping when asked);
// lets it play until its watcher has refilled it a few times, it has stopped, or a quarter of a
// second has passed; then stops and closes it.
void PlayStream(const StreamOpener& open, bool loop);

}  // namespace fuzz
