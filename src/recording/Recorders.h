#pragma once
// The program's recorders (1 to MaxRecorderCount, made once at start-up), numbered from 1 in the
// order they are made, with the engine factory the program chose and the questions asked of all of
// them. UI thread.

#include "recording/Recorder.h"

#include <algorithm>
#include <memory>
#include <vector>

class Recorders {
public:
    Recorders(int count, AudioCtlFactory factory) : m_factory(std::move(factory))
    {
        for (int number = 1; number <= std::clamp(count, 1, MaxRecorderCount); ++number)
            m_all.push_back(std::make_unique<Recorder>(number));
        for (const auto &rec : m_all)
            rec->oneOfSeveral = m_all.size() > 1;
    }

    class Iterator {
    public:
        using Base = std::vector<std::unique_ptr<Recorder>>::const_iterator;
        explicit Iterator(Base it) : m_it(it) {}
        Recorder &operator*() const { return **m_it; }
        Recorder *operator->() const { return m_it->get(); }
        Iterator &operator++() { ++m_it; return *this; }
        bool operator==(const Iterator &) const = default;

    private:
        Base m_it;
    };
    Iterator begin() const { return Iterator(m_all.begin()); }
    Iterator end() const { return Iterator(m_all.end()); }
    int count() const { return int(m_all.size()); }
    // The recorder of that number (a window's tab, a saved section): nullptr when there is none, or
    // std::out_of_range from at().
    Recorder *find(int number) const
    {
        return number >= 1 && number <= count() ? m_all[size_t(number - 1)].get() : nullptr;
    }
    Recorder &at(int number) const { return *m_all.at(size_t(number - 1)); }
    // Their data, for the layers below the engine that go through all of them.
    std::vector<RecorderData *> data() const
    {
        std::vector<RecorderData *> all;
        for (const auto &r : m_all)
            all.push_back(r.get());
        return all;
    }

    bool anyActive() const
    {
        for (const Recorder &r : *this)
            if (r.run.active())
                return true;
        return false;
    }
    bool anyRecording() const
    {
        for (const Recorder &r : *this)
            if (r.run.recording())
                return true;
        return false;
    }

    const AudioCtlFactory &factory() const { return m_factory; }

private:
    AudioCtlFactory m_factory;
    std::vector<std::unique_ptr<Recorder>> m_all;
};
