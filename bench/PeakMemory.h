// Peak memory of one codec operation, measured in a fresh child process so that nothing the
// benchmarks allocated before (generated documents, earlier runs, the allocator's cache) counts.
#pragma once

#include <QString>

namespace bench {

enum class PeakOperation {
    ReadRtf,  // the file's bytes into memory, then RTF -> QTextDocument
    WriteRtf, // QTextDocument -> RTF bytes (reading the file first is not counted)
};

struct PeakMemory {
    bool ok = false;
    QString error;
    qint64 bytes = 0;   // high-water mark of the resident set above the level before the operation
    double seconds = 0; // the operation's time in the child
    QString method;     // "VmHWM" (reset through clear_refs) or "ru_maxrss"
};

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM"), or -1.
qint64 statusBytes(const char* field);

// Starts this executable again as a child that performs the operation on the RTF file once.
PeakMemory measurePeakMemory(PeakOperation operation, const QString& rtfFile);

// The child's side: when the arguments ask for a measurement, performs it, prints the result
// and answers the exit code; otherwise answers -1 and the caller goes on as usual.
int runPeakMemoryChild(int argc, char** argv);

} // namespace bench
