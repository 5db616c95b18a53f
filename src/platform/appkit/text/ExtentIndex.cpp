#include "platform/appkit/text/ExtentIndex.h"

#include <algorithm>

namespace appkit {

void ExtentIndex::reset(int count) {
    extents_.assign(static_cast<std::size_t>(std::max(0, count)), 0.0);
    known_.assign(extents_.size(), 0);
    estimated_ = size();
    chunkSums_.assign(static_cast<std::size_t>(chunkCount()), 0.0);
    chunkDirty_.assign(chunkSums_.size(), 0);
    chunkStarts_.assign(chunkSums_.size() + 1, 0.0);
    startsValid_ = chunkCount();
}

void ExtentIndex::splice(int at, int removed, int added) {
    at = std::clamp(at, 0, size());
    removed = std::clamp(removed, 0, size() - at);
    added = std::max(0, added);
    for (int i = at; i < at + removed; ++i)
        if (!known_[i]) --estimated_;
    estimated_ += added;
    if (removed == added) {
        // Nothing moves: the paragraphs in place start afresh.
        std::fill(extents_.begin() + at, extents_.begin() + at + added, 0.0);
        std::fill(known_.begin() + at, known_.begin() + at + added, 0);
        for (int i = at; i < at + added; i += kChunkSize)
            markChanged(i);
        if (added > 0) markChanged(at + added - 1);
        return;
    }
    extents_.erase(extents_.begin() + at, extents_.begin() + at + removed);
    known_.erase(known_.begin() + at, known_.begin() + at + removed);
    extents_.insert(extents_.begin() + at, static_cast<std::size_t>(added), 0.0);
    known_.insert(known_.begin() + at, static_cast<std::size_t>(added), 0);
    // Every chunk from the splice on holds other paragraphs now.
    const int from = at / kChunkSize;
    chunkSums_.resize(static_cast<std::size_t>(chunkCount()), 0.0);
    chunkDirty_.resize(chunkSums_.size(), 0);
    std::fill(chunkDirty_.begin() + std::min<std::size_t>(from, chunkDirty_.size()),
              chunkDirty_.end(), 1);
    chunkStarts_.resize(chunkSums_.size() + 1, 0.0);
    startsValid_ = std::min(startsValid_, std::min(from, chunkCount()));
}

void ExtentIndex::markChanged(int index) {
    const int chunk = index / kChunkSize;
    chunkDirty_[chunk] = 1;
    startsValid_ = std::min(startsValid_, chunk);
}

void ExtentIndex::setExtent(int index, double extent) {
    if (extents_[index] == extent) return;
    extents_[index] = extent;
    markChanged(index);
}

void ExtentIndex::setKnown(int index, bool known) {
    if (isKnown(index) == known) return;
    known_[index] = known ? 1 : 0;
    estimated_ += known ? -1 : 1;
}

void ExtentIndex::sumUpTo(int chunk) const {
    for (; startsValid_ < chunk; ++startsValid_) {
        const int c = startsValid_;
        if (chunkDirty_[c]) {
            chunkSums_[c] = withinChunk(c, std::min(size(), (c + 1) * kChunkSize));
            chunkDirty_[c] = 0;
        }
        chunkStarts_[c + 1] = chunkStarts_[c] + chunkSums_[c];
    }
}

double ExtentIndex::withinChunk(int chunk, int index) const {
    double sum = 0;
    for (int i = chunk * kChunkSize; i < index; ++i)
        sum += extents_[i];
    return sum;
}

double ExtentIndex::start(int index) const {
    index = std::clamp(index, 0, size());
    const int chunk = index / kChunkSize;
    if (index % kChunkSize == 0) {
        sumUpTo(chunk);
        return chunkStarts_[chunk];
    }
    sumUpTo(chunk);
    return chunkStarts_[chunk] + withinChunk(chunk, index);
}

int ExtentIndex::lastStartingAtOrBefore(double position) const {
    if (extents_.empty()) return -1;
    sumUpTo(chunkCount());
    // The last chunk that starts at or before the position, then the last paragraph within it.
    const auto after =
        std::upper_bound(chunkStarts_.begin() + 1, chunkStarts_.begin() + chunkCount(), position);
    const int chunk = static_cast<int>(after - chunkStarts_.begin()) - 1;
    const int last = std::min(size(), (chunk + 1) * kChunkSize) - 1;
    int found = chunk * kChunkSize;
    double sum = 0;
    for (int i = chunk * kChunkSize; i <= last; ++i) {
        if (chunkStarts_[chunk] + sum > position) break;
        found = i;
        sum += extents_[i];
    }
    return found;
}

int ExtentIndex::firstEndingAtOrAfter(double position) const {
    if (extents_.empty()) return -1;
    sumUpTo(chunkCount());
    // The first chunk that ends at or after the position, then the first paragraph within it.
    const auto endAfter = std::lower_bound(chunkStarts_.begin() + 1,
                                           chunkStarts_.begin() + chunkCount() + 1, position);
    const int chunk =
        std::min(chunkCount() - 1, static_cast<int>(endAfter - chunkStarts_.begin()) - 1);
    const int last = std::min(size(), (chunk + 1) * kChunkSize) - 1;
    double sum = 0;
    for (int i = chunk * kChunkSize; i < last; ++i) {
        sum += extents_[i];
        if (chunkStarts_[chunk] + sum >= position) return i;
    }
    return last;
}

} // namespace appkit
