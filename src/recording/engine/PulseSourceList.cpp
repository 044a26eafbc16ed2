/*
 * Each request makes its own connection to the sound server and turns a private main loop in the
 * calling thread until a callback sets a `done` flag or time runs out. The callbacks run inside
 * that loop, so they fill the caller's local variables without a lock. One timer, started in
 * connect(), covers both connecting and the request.
 */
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

// Called once per source, then a last time with a nonzero `eol`, for the list's end or an error.
// `info` is the library's and lasts only for the call, so its strings are copied.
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
    // A source with a single port gets no port list, and activePort stays 0.
    if (info->n_ports > 1)
        for (uint32_t i = 0; i < info->n_ports; ++i) {
            const pa_source_port_info *port = info->ports[i];
            source.ports.push_back({port->name, QString::fromUtf8(port->description ? port->description : port->name)});
            if (port == info->active_port)
                source.activePort = int(i);
        }
    listing->sources.push_back(source);
}

// Runs the loop without blocking until `done` holds or the time is up.
template <typename Done>
bool iterateUntil(pa_mainloop *loop, const QElapsedTimer &timer, int timeoutMs, Done done)
{
    while (!done()) {
        // The 20000 are microseconds: a poll sleeps 20 ms at most, so the clock is read again even
        // when the server stays silent.
        if (timer.elapsed() > timeoutMs || pa_mainloop_prepare(loop, 20000) < 0 || pa_mainloop_poll(loop) < 0
            || pa_mainloop_dispatch(loop) < 0)
            return false;
    }
    return true;
}

// Every source that shares its description with another gets its name added, the first one too.
void orderAndName(std::vector<PulseSource> &sources)
{
    // Stable, so inputs and monitors each keep the server's order.
    std::stable_partition(sources.begin(), sources.end(), [](const PulseSource &s) { return !s.monitor; });
    // Counted on a copy taken before any renaming. With two sources called "USB Audio", renaming
    // the first in place would make the second look unique and leave it without its name.
    QStringList descriptions;
    for (const PulseSource &source : sources)
        descriptions << source.description;
    for (PulseSource &source : sources)
        if (descriptions.count(source.description) > 1)
            source.description += QStringLiteral(" (%1)").arg(QString::fromUtf8(source.name));
}

// A connected context on its own main loop, for one request.
struct Connection {
    // Declared before the context so that it is destroyed after it: the context still uses the
    // loop while disconnecting.
    std::unique_ptr<pa_mainloop, MainloopFree> loop;
    std::unique_ptr<pa_context, ContextFree> context;
    QElapsedTimer timer;
    int timeoutMs = 0;

    template <typename Done>
    bool runUntil(Done done) { return iterateUntil(loop.get(), timer, timeoutMs, done); }
};

bool connect(Connection &c, int timeoutMs)
{
    c.timer.start();
    c.timeoutMs = timeoutMs;
    c.loop.reset(pa_mainloop_new());
    if (!c.loop)
        return false;
    pa_context *raw = pa_context_new(pa_mainloop_get_api(c.loop.get()), "Korvanel");
    if (!raw)
        return false;
    c.context.reset(raw);
    if (pa_context_connect(raw, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return false;
    // A failed state also ends the wait, so a missing server is reported at once instead of at the
    // timeout; the state is then read again to tell the two apart.
    const auto settled = [raw] {
        const pa_context_state_t state = pa_context_get_state(raw);
        return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
    };
    return c.runUntil(settled) && pa_context_get_state(raw) == PA_CONTEXT_READY;
}

// Waits for the operation's end, then lets it go.
template <typename Done>
bool finish(Connection &c, pa_operation *op, Done done)
{
    if (!op)
        return false;
    const bool answered = c.runUntil(done);
    // After a timeout the answer could still come, and its callback would write to the caller's
    // local variables; cancelling prevents that.
    pa_operation_cancel(op);
    pa_operation_unref(op);
    return answered;
}

// The answer's arrival is kept apart from its outcome, so a refusal ends the wait as promptly as a
// success.
struct PortChange {
    bool done = false;
    bool accepted = false;
};

void portChanged(pa_context *, int success, void *userdata)
{
    auto *change = static_cast<PortChange *>(userdata);
    change->accepted = success != 0;
    change->done = true;
}
} // namespace

std::vector<PulseSource> PulseSourceList::enumerate(int timeoutMs)
{
    Connection c;
    if (!connect(c, timeoutMs))
        return {};
    Listing listing;
    // A list cut off by the timeout is dropped whole, not returned in part.
    if (!finish(c, pa_context_get_source_info_list(c.context.get(), &addSource, &listing),
                [&listing] { return listing.done; }))
        return {};
    orderAndName(listing.sources);
    return listing.sources;
}

bool PulseSourceList::setPort(const QByteArray &source, const QByteArray &port, int timeoutMs)
{
    Connection c;
    if (!connect(c, timeoutMs))
        return false;
    PortChange change;
    pa_operation *op = pa_context_set_source_port_by_name(c.context.get(), source.constData(), port.constData(),
                                                          &portChanged, &change);
    return finish(c, op, [&change] { return change.done; }) && change.accepted;
}
