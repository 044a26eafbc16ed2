#pragma once
// The processor-load seam: the whole machine's usage in percent since the previous reading. The
// program reads /proc/stat; tests script the load. UI thread.

class CpuUsageReader {
public:
    virtual ~CpuUsageReader() = default;
    virtual double GetUsage() = 0;
};
