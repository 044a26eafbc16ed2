#pragma once
// The input lines of a capture device and their volume, through the ALSA simple mixer: each
// capture element is a line, or each item of a capture-source selector; a device without a mixer
// offers one line whose volume is a software gain. Volumes are 0..100. UI thread.

#include <QByteArray>
#include <QString>

#include <vector>

typedef struct _snd_mixer snd_mixer_t;
typedef struct _snd_mixer_elem snd_mixer_elem_t;

class AlsaMixerLines {
public:
    AlsaMixerLines() = default;
    ~AlsaMixerLines();
    AlsaMixerLines(const AlsaMixerLines &) = delete;
    AlsaMixerLines &operator=(const AlsaMixerLines &) = delete;

    void open(const QByteArray &control);
    void close();

    int count() const { return int(m_lines.size()); }
    QString name(int index) const;
    bool select(int index);
    int selected() const { return m_selected; }
    int volume() const;
    bool setVolume(int level);
    // The gain the capture thread applies: 1 when the selected line has a hardware volume.
    float softwareGain() const;

private:
    struct Line {
        QString name;
        snd_mixer_elem_t *volumeElem = nullptr;  // element whose capture volume the line sets
        snd_mixer_elem_t *enumElem = nullptr;    // capture-source selector, when the line is one of its items
        unsigned item = 0;
    };
    void loadLines();
    snd_mixer_elem_t *hardwareVolume() const;

    snd_mixer_t *m_mixer = nullptr;
    std::vector<Line> m_lines;
    int m_selected = 0;
    int m_softVolume = 100;
};
