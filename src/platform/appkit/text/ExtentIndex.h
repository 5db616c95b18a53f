#pragma once
// The extents of a layout's paragraphs along its direction of flow (heights one under the other,
// or widths of columns from right to left), and where each one starts: the sum of the extents
// before it. An extent is either known (the paragraph was laid out) or an estimate.
//
// An edit changes a few extents and splices a few paragraphs in or out; the starts are summed
// again lazily, a chunk of paragraphs at a time, only up to where they are asked for. A change at
// paragraph i costs a few chunk sums when the layout next asks for a start past it, so the cost of
// a key follows the paragraphs it changed, not the length of the document.
//
// The sums are taken in the same order however the extents came to be, so an index edited into a
// state answers exactly as one filled afresh with the same extents.

#include <vector>

namespace appkit {

class ExtentIndex {
public:
    // Paragraphs summed as one.
    static constexpr int kChunkSize = 64;

    int size() const { return static_cast<int>(extents_.size()); }
    // `count` paragraphs, all of extent 0 and estimated.
    void reset(int count);
    // Replaces `removed` paragraphs at `at` with `added` ones of extent 0, estimated.
    void splice(int at, int removed, int added);

    double extent(int index) const { return extents_[index]; }
    void setExtent(int index, double extent);
    bool isKnown(int index) const { return known_[index] != 0; }
    void setKnown(int index, bool known);
    // The paragraphs whose extent is an estimate.
    int estimatedCount() const { return estimated_; }

    // The sum of the extents before the paragraph (0..size()).
    double start(int index) const;
    double end(int index) const { return start(index + 1); }
    double total() const { return start(size()); }

    // Lookups by position along the flow; -1 in an empty index, else clamped to the paragraphs.
    // The last paragraph that starts at or before the position (where paragraphs of no extent
    // share a start, the last of them).
    int lastStartingAtOrBefore(double position) const;
    // The first paragraph that ends at or after the position (where paragraphs of no extent
    // share an end, the first of them).
    int firstEndingAtOrAfter(double position) const;

private:
    int chunkCount() const { return (size() + kChunkSize - 1) / kChunkSize; }
    // Makes chunkStarts_ right up to and including chunk `chunk`.
    void sumUpTo(int chunk) const;
    // The sum of the chunk's extents before `index`, from the chunk's start.
    double withinChunk(int chunk, int index) const;
    void markChanged(int index);

    std::vector<double> extents_;
    std::vector<unsigned char> known_;
    int estimated_ = 0;
    mutable std::vector<double> chunkSums_;
    mutable std::vector<unsigned char> chunkDirty_;
    mutable std::vector<double> chunkStarts_{0.0}; // chunkCount() + 1
    mutable int startsValid_ = 0;                  // chunkStarts_[0..startsValid_] are right
};

} // namespace appkit
