#include "recording/engine/PulseSourceList.h"

#include <pulse/pulseaudio.h>

#include <QElapsedTimer>

#include <algorithm>
#include <memory>

namespace {
struct MainloopFree {
    void operator()(pa_mainloop *loop) const { pa_mainloop_free(loop); }
};
struct ContextFree {
    void operator()(pa_context *context) const
    {
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
};

struct Listing {
    std::vector<PulseSource> sources;
    bool done = false;
};

void addSource(pa_context *, const pa_source_info *info, int eol, void *userdata)
{
    auto *listing = static_cast<Listing *>(userdata);
    if (eol != 0 || !info) {
        listing->done = true;
        return;
    }
    PulseSource source;
    source.name = info->name;
    source.description = QString::fromUtf8(info->description ? info->description : info->name);
    source.monitor = info->monitor_of_sink != PA_INVALID_INDEX;
    if (info->n_ports > 1)
        for (uint32_t i = 0; i < info->n_ports; ++i)
            source.ports << QString::fromUtf8(info->ports[i]->description ? info->ports[i]->description : info->ports[i]->name);
    listing->sources.push_back(source);
}

// Runs the loop without blocking until `done` holds or the time is up.
template <typename Done>
bool iterateUntil(pa_mainloop *loop, const QElapsedTimer &timer, int timeoutMs, Done done)
{
    while (!done()) {
        if (timer.elapsed() > timeoutMs || pa_mainloop_prepare(loop, 20000) < 0 || pa_mainloop_poll(loop) < 0
            || pa_mainloop_dispatch(loop) < 0)
            return false;
    }
    return true;
}

void orderAndName(std::vector<PulseSource> &sources)
{
    std::stable_partition(sources.begin(), sources.end(), [](const PulseSource &s) { return !s.monitor; });
    for (PulseSource &source : sources) {
        const auto same = std::count_if(sources.begin(), sources.end(),
                                        [&](const PulseSource &other) { return other.description == source.description; });
        if (same > 1)
            source.description += QStringLiteral(" (%1)").arg(QString::fromUtf8(source.name));
    }
}
} // namespace

std::vector<PulseSource> PulseSourceList::enumerate(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<pa_mainloop, MainloopFree> loop(pa_mainloop_new());
    if (!loop)
        return {};
    pa_context *raw = pa_context_new(pa_mainloop_get_api(loop.get()), "Korvanel");
    if (!raw)
        return {};
    std::unique_ptr<pa_context, ContextFree> context(raw);
    if (pa_context_connect(raw, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return {};
    const auto settled = [raw] {
        const pa_context_state_t state = pa_context_get_state(raw);
        return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
    };
    if (!iterateUntil(loop.get(), timer, timeoutMs, settled) || pa_context_get_state(raw) != PA_CONTEXT_READY)
        return {};
    Listing listing;
    pa_operation *op = pa_context_get_source_info_list(raw, &addSource, &listing);
    if (!op)
        return {};
    const bool answered = iterateUntil(loop.get(), timer, timeoutMs, [&listing] { return listing.done; });
    pa_operation_cancel(op);
    pa_operation_unref(op);
    if (!answered)
        return {};
    orderAndName(listing.sources);
    return listing.sources;
}
