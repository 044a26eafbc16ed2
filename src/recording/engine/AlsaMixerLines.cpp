/*
 * Presents a device's capture controls as a flat list of lines, with a volume for the selected
 * one. open() loads the mixer and loadLines() fills the list, or a single line without elements
 * stands in. hardwareVolume() then decides whether a level goes to the mixer or to m_softVolume,
 * which softwareGain() turns into a factor. The element pointers belong to m_mixer, so close()
 * drops both together.
 */
#include "recording/engine/AlsaMixerLines.h"

#include <alsa/asoundlib.h>

#include <cmath>

AlsaMixerLines::~AlsaMixerLines()
{
    close();
}

void AlsaMixerLines::close()
{
    if (m_mixer)
        snd_mixer_close(m_mixer);
    m_mixer = nullptr;
    m_lines.clear();
    m_selected = 0;
    m_softVolume = 100;
}

void AlsaMixerLines::open(const QByteArray &control)
{
    close();
    snd_mixer_t *mixer = nullptr;
    if (snd_mixer_open(&mixer, 0) >= 0) {
        if (snd_mixer_attach(mixer, control.constData()) >= 0 && snd_mixer_selem_register(mixer, nullptr, nullptr) >= 0
            && snd_mixer_load(mixer) >= 0) {
            m_mixer = mixer;
        } else {
            snd_mixer_close(mixer);
        }
    }
    if (m_mixer)
        loadLines();
    // Reached when the mixer failed to load or has no capture line. After open() the list
    // therefore has at least one entry, and the selected index 0 is valid.
    if (m_lines.empty()) {
        if (m_mixer)
            snd_mixer_close(m_mixer);
        m_mixer = nullptr;
        m_lines.push_back({QStringLiteral("Entrée principale (gain logiciel)"), nullptr, nullptr, 0});
    }
}

// Selectors are expanded after the walk because their items share the first capture volume found,
// which may come later than the selector itself. A selector with two items gives two lines with
// one common volume.
void AlsaMixerLines::loadLines()
{
    snd_mixer_elem_t *firstVolume = nullptr;
    std::vector<snd_mixer_elem_t *> selectors;
    for (snd_mixer_elem_t *e = snd_mixer_first_elem(m_mixer); e; e = snd_mixer_elem_next(e)) {
        if (!snd_mixer_selem_is_active(e))
            continue;
        if (snd_mixer_selem_is_enum_capture(e))
            selectors.push_back(e);
        else if (snd_mixer_selem_has_capture_volume(e) || snd_mixer_selem_has_capture_switch(e)) {
            m_lines.push_back({QString::fromUtf8(snd_mixer_selem_get_name(e)), e, nullptr, 0});
            if (!firstVolume && snd_mixer_selem_has_capture_volume(e))
                firstVolume = e;
        }
    }
    for (snd_mixer_elem_t *selector : selectors) {
        const int items = snd_mixer_selem_get_enum_items(selector);
        for (int i = 0; i < items; ++i) {
            char text[64] = {};
            // The length is one less than the zeroed buffer, so the text stays terminated.
            snd_mixer_selem_get_enum_item_name(selector, unsigned(i), sizeof(text) - 1, text);
            m_lines.push_back({QString::fromUtf8(text), firstVolume, selector, unsigned(i)});
        }
    }
}

QString AlsaMixerLines::name(int index) const
{
    return index >= 0 && index < count() ? m_lines[size_t(index)].name : QString();
}

bool AlsaMixerLines::select(int index)
{
    if (index < 0 || index >= count())
        return false;
    const Line &line = m_lines[size_t(index)];
    // If the selector refuses the item, the previous selection stays.
    if (line.enumElem && snd_mixer_selem_set_enum_item(line.enumElem, SND_MIXER_SCHN_MONO, line.item) < 0)
        return false;
    if (!line.enumElem && line.volumeElem && snd_mixer_selem_has_capture_switch(line.volumeElem))
        snd_mixer_selem_set_capture_switch_all(line.volumeElem, 1);
    m_selected = index;
    return true;
}

// An element with only a capture switch counts as having no hardware volume, so its line uses the
// software gain.
snd_mixer_elem_t *AlsaMixerLines::hardwareVolume() const
{
    if (m_lines.empty())
        return nullptr;
    snd_mixer_elem_t *e = m_lines[size_t(m_selected)].volumeElem;
    return e && snd_mixer_selem_has_capture_volume(e) ? e : nullptr;
}

float AlsaMixerLines::softwareGain() const
{
    return hardwareVolume() ? 1.0f : float(m_softVolume) / 100.0f;
}

int AlsaMixerLines::volume() const
{
    snd_mixer_elem_t *e = hardwareVolume();
    if (!e)
        return m_softVolume;
    long min = 0, max = 0, value = 0;
    snd_mixer_selem_get_capture_volume_range(e, &min, &max);
    snd_mixer_selem_get_capture_volume(e, SND_MIXER_SCHN_FRONT_LEFT, &value);
    // An empty range would make the division below divide by zero.
    if (max <= min)
        return 0;
    return int(std::lround(double(value - min) * 100.0 / double(max - min)));
}

bool AlsaMixerLines::setVolume(int level)
{
    level = level < 0 ? 0 : (level > 100 ? 100 : level);
    snd_mixer_elem_t *e = hardwareVolume();
    if (!e) {
        m_softVolume = level;
        return true;
    }
    long min = 0, max = 0;
    snd_mixer_selem_get_capture_volume_range(e, &min, &max);
    // Inverse of the scaling in volume(): with a range of 0..31, level 65 gives 20.15, stored as
    // 20, which reads back as 64.5 and rounds to 65.
    const long value = min + std::lround(double(max - min) * level / 100.0);
    return snd_mixer_selem_set_capture_volume_all(e, value) >= 0;
}
