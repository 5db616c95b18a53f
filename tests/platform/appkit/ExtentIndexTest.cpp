// The extent index on its own: edits applied to it and to a plain list of extents, then every
// start, lookup and count compared with what the list gives and with an index filled afresh.

#include "platform/appkit/text/ExtentIndex.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using appkit::ExtentIndex;

// The plain model: extents and whether each is known.
struct Plain {
    std::vector<double> extents;
    std::vector<bool> known;

    // Adds up the first i extents afresh on each call, so no cached sum can go stale after an
    // edit. i may equal the count, which gives the total: extents 1.25 and 2.25 start at 0 and
    // 1.25 and total 3.5.
    double start(int i) const {
        double s = 0;
        for (int k = 0; k < i; ++k)
            s += extents[k];
        return s;
    }
    int estimated() const {
        int n = 0;
        for (bool k : known)
            n += k ? 0 : 1;
        return n;
    }
    // Keeps going after a match so that the last of several equal starts wins, as when an extent
    // of 0 shares its start with the next one. A place before the first start, such as -5, gives
    // 0.
    int lastStartingAtOrBefore(double p) const {
        int found = 0;
        for (int i = 0; i < int(extents.size()); ++i)
            if (start(i) <= p) found = i;
        return found;
    }
    // Takes the first match, so a place on a boundary belongs to the extent that ends there: with
    // ends at 1.25 and 3.5, 1.25 gives 0 where lastStartingAtOrBefore gives 1. A place past the
    // total gives the last index.
    int firstEndingAtOrAfter(double p) const {
        for (int i = 0; i < int(extents.size()); ++i)
            if (start(i + 1) >= p) return i;
        return int(extents.size()) - 1;
    }
};

// Both sides of a case, edited together.
struct Pair {
    ExtentIndex index;
    Plain plain;

    void set(int i, double extent, bool known = true) {
        index.setExtent(i, extent);
        index.setKnown(i, known);
        plain.extents[i] = extent;
        plain.known[i] = known;
    }
    // Removes first and then inserts at the same index, so at + removed must not pass the count,
    // while at may equal it to append. What comes in has extent 0 and counts as an estimate until
    // it is set.
    void splice(int at, int removed, int added) {
        index.splice(at, removed, added);
        plain.extents.erase(plain.extents.begin() + at, plain.extents.begin() + at + removed);
        plain.known.erase(plain.known.begin() + at, plain.known.begin() + at + removed);
        plain.extents.insert(plain.extents.begin() + at, added, 0.0);
        plain.known.insert(plain.known.begin() + at, added, false);
    }
};

// 200 paragraphs (more than three chunks), of extents 1..7 and some of none, every third one
// an estimate.
void fill(Pair& p, int count = 200) {
    p.index.reset(count);
    p.plain.extents.assign(count, 0.0);
    p.plain.known.assign(count, false);
    // These extents, like those the edit cases set, are multiples of 0.25, so their sums are exact
    // in a double whatever the order of adding. With 200 entries, 67 are estimates: 0, 3 and so on
    // up to 198.
    for (int i = 0; i < count; ++i)
        p.set(i, i % 11 == 5 ? 0.0 : 1 + i % 7 + 0.25, i % 3 != 0);
}

struct EditCase {
    std::string name;
    std::function<void(Pair&)> edit;
    // GoogleTest finds this by its name when it prints a parameter, so a failing case shows its
    // name and not the bytes of the struct.
    friend void PrintTo(const EditCase& c, std::ostream* out) { *out << c.name; }
};

class ExtentIndexEdits : public ::testing::TestWithParam<EditCase> {};

TEST_P(ExtentIndexEdits, AnswerAsThePlainExtentsAndAsAFreshIndex) {
    Pair p;
    fill(p);
    // A question first, so that the edit finds sums to bring up to date.
    ASSERT_DOUBLE_EQ(p.index.total(), p.plain.start(int(p.plain.extents.size())));
    GetParam().edit(p);

    const int n = int(p.plain.extents.size());
    ASSERT_EQ(p.index.size(), n);
    EXPECT_EQ(p.index.estimatedCount(), p.plain.estimated());
    ExtentIndex fresh;
    fresh.reset(n);
    for (int i = 0; i < n; ++i) {
        fresh.setExtent(i, p.plain.extents[i]);
        fresh.setKnown(i, p.plain.known[i]);
    }
    // From the end backwards, then forwards: the lazy sums serve either order.
    for (int i = n; i >= 0; --i) {
        SCOPED_TRACE("start of " + std::to_string(i));
        EXPECT_DOUBLE_EQ(p.index.start(i), p.plain.start(i));
        EXPECT_EQ(p.index.start(i), fresh.start(i)) << "the same sums, bit for bit";
    }
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(p.index.extent(i), p.plain.extents[i]);
        EXPECT_EQ(p.index.isKnown(i), p.plain.known[i]);
    }
    // With nothing in it the index answers -1 to both questions, while the plain
    // lastStartingAtOrBefore gives 0, so the empty case is checked by itself and leaves before the
    // probes.
    if (n == 0) {
        EXPECT_EQ(p.index.lastStartingAtOrBefore(0), -1);
        EXPECT_EQ(p.index.firstEndingAtOrAfter(0), -1);
        return;
    }
    const double total = p.plain.start(n);
    std::vector<double> probes = {-5, 0, total, total + 5};
    // Every seventh entry only, as each plain answer adds the extents up again and again. 200
    // entries give 29 times 3 probes besides the four above. Entry 49 has extent 0, so its
    // boundary is the start of two entries.
    for (int i = 0; i < n; i += 7) {
        probes.push_back(p.plain.start(i));            // on a boundary
        probes.push_back(p.plain.start(i) + 0.5);      // within
        probes.push_back(p.plain.start(i + 1) - 1e-9); // just before the next
    }
    for (const double at : probes) {
        SCOPED_TRACE("at " + std::to_string(at));
        EXPECT_EQ(p.index.lastStartingAtOrBefore(at), p.plain.lastStartingAtOrBefore(at));
        EXPECT_EQ(p.index.firstEndingAtOrAfter(at), p.plain.firstEndingAtOrAfter(at));
    }
}

// The function at the end turns a case's name into the test's name, so the names must be unique
// and without spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExtentIndexEdits,
    ::testing::Values(EditCase{"Unchanged", [](Pair&) {}},
                      EditCase{"OneExtentInTheMiddle", [](Pair& p) { p.set(100, 40); }},
                      EditCase{"FirstAndLastExtents",
                               [](Pair& p) {
                                   p.set(0, 9);
                                   p.set(199, 0.5);
                               }},
                      EditCase{"BecomesAnEstimateAgain", [](Pair& p) { p.set(64, 3, false); }},
                      EditCase{"InsertedAtTheStart",
                               [](Pair& p) {
                                   p.splice(0, 0, 3);
                                   p.set(1, 2);
                               }},
                      EditCase{"InsertedAtAChunkBoundary", [](Pair& p) { p.splice(64, 0, 1); }},
                      EditCase{"AppendedAtTheEnd",
                               [](Pair& p) {
                                   p.splice(200, 0, 70);
                                   p.set(269, 1);
                               }},
                      EditCase{"RemovedAcrossChunks", [](Pair& p) { p.splice(50, 100, 0); }},
                      EditCase{"RemovedAll", [](Pair& p) { p.splice(0, 200, 0); }},
                      EditCase{"ReplacedInPlace",
                               [](Pair& p) {
                                   p.splice(60, 10, 10);
                                   p.set(65, 8);
                               }},
                      EditCase{"ReplacedByMore", [](Pair& p) { p.splice(120, 2, 9); }},
                      EditCase{"ReplacedByFewer", [](Pair& p) { p.splice(10, 130, 1); }},
                      EditCase{"ManyEditsOneAfterTheOther",
                               [](Pair& p) {
                                   // The count goes from 200 to 215 and does not drop below 200 on
                                   // the way, so places under 150 stay valid. Round 2, for
                                   // instance, takes two entries out at 74, puts three in and
                                   // gives entry 106 the extent 2.
                                   for (int k = 0; k < 30; ++k) {
                                       p.splice((k * 37) % 150, k % 3, (k + 1) % 4);
                                       p.set((k * 53) % 150, k % 5, k % 2 == 0);
                                       (void)p.index.start((k * 29) %
                                                           150); // sums brought up between edits
                                   }
                               }},
                      EditCase{"AllOfNoExtent",
                               [](Pair& p) {
                                   for (int i = 0; i < 200; ++i)
                                       p.set(i, 0);
                               }}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return info.param.name; });

} // namespace
