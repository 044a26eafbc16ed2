#pragma once
// The automatic purge: once an hour, recordings and journal day files older than the retention
// period are deleted from the destination and journal folders and their subfolders. UI thread
// (the supervision tick's hour change).

#include <QString>

class KorvanelApp;

class Purge {
public:
    explicit Purge(KorvanelApp &app);

    void Korvanel_PurgeAuto(int idx);

private:
    KorvanelApp &m_app;
};
