#pragma once

#include <string>

// Peak resident memory of one archive scan, measured in a child process: this program is
// started again with "--peak-child READER PATH", scans once and reports its peak.
//
// Why a fresh program and its own VmHWM rather than a plain fork and wait4's ru_maxrss: a forked
// child reuses heap pages the benchmark already touched, so a scan's allocations need not raise
// its resident size at all; and the kernel carries the parent's resident size over into the
// child's ru_maxrss (at fork, and again at exec), which hides any peak below it. VmHWM of the
// exec'd program counts from its own empty address space. ru_maxrss is kept for the record.
struct PeakSample {
    long highWaterKiB = -1; // VmHWM of the child, after its scan
    long maxRssKiB = -1;    // ru_maxrss from wait4
    size_t names = 0;       // how many names the child's scan found
};

// READER is "none" (the baseline: start, report, exit), "scanner" or "floor".
PeakSample measurePeak(const std::string& reader, const std::string& path);

// The child's side; true when argv asked for it (then `exitCode` is what main returns).
bool runPeakChild(int argc, char** argv, int& exitCode);
