// Fault injection: `<trigger> <effect> [once | times N]`.
#include "sim/Guasti.h"

#include <QRegularExpression>

namespace sim {

namespace {

// State effects act on the ECU or engine once per fault; the ones with a parameter match by prefix
// here and have their value checked in addFault.
bool isStateEffect(const QString& e)
{
    static const QStringList plain = {"unplug", "power-cut", "boot", "changeover-refused", "rpm-lost",
                                      "tank-empty", "obd-silent"};
    return plain.contains(e) || e.startsWith("injector-stuck=") || e.startsWith("injector-fault=") ||
           e.startsWith("measure-fails=");
}

// The spec is lowercased before this match, so the lowercase hex digits accept whatever case was
// typed.
bool isFrameEffect(const QString& e)
{
    static const QRegularExpression re(QStringLiteral(
        "^(silent|bad-xor|bad-data|len[+-]\\d+|truncate=\\d+|echo=0x[0-9a-f]{1,2}|status=0x[0-9a-f]{1,2}|"
        "delay=\\d+|split=\\d+:\\d+)$"));
    return re.match(e).hasMatch();
}

// A 0x prefix selects hexadecimal; anything unparsable gives -1, which a literal -1 cannot be told
// apart from.
int number(const QString& s)
{
    bool ok = false;
    const int v = s.startsWith("0x") ? s.mid(2).toInt(&ok, 16) : s.toInt(&ok);
    return ok ? v : -1;
}

} // namespace

bool SimEcu::addFault(const QString& spec, QString* error)
{
    auto f = std::make_unique<Fault>();
    // Triggers combine: "cmd=0x2c nth=3 bad-xor once" affects only the third 0x2C frame, since nth
    // passes every frame of the command from the third on and once limits it to one.
    const QStringList w = spec.simplified().toLower().split(' ', Qt::SkipEmptyParts);
    auto bad = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    bool trigger = false;
    for (int i = 0; i < w.size(); ++i) {
        const QString& t = w[i];
        if (t.startsWith("cmd=")) { f->cmd = number(t.mid(4)); trigger = true; if (f->cmd < 0 || f->cmd > 255) return bad("bad cmd"); }
        else if (t.startsWith("nth=")) { f->nth = number(t.mid(4)); trigger = true; if (f->nth < 1) return bad("bad nth"); }
        else if (t.startsWith("after=")) { f->after = number(t.mid(6)); trigger = true; if (f->after < 0) return bad("bad after"); }
        else if (t.startsWith("at=")) { f->atMs = number(t.mid(3)); trigger = true; if (f->atMs < 0) return bad("bad at"); }
        else if (t == "always") trigger = true;
        else if (t == "once") f->limit = 1;
        else if (t == "times" && i + 1 < w.size()) { f->limit = number(w[++i]); if (f->limit < 1) return bad("bad times"); }
        else if (isStateEffect(t) || isFrameEffect(t)) {
            if (!f->effect.isEmpty()) return bad("two effects");
            // A behaviour the model cannot honour is refused, never taken.
            const int eq = t.indexOf('=');
            // injector-stuck and injector-fault need an injector from 1 to the engine's cylinders
            // (at most 8); measure-fails needs 1 or 2.
            if (eq > 0 && isStateEffect(t)) {
                const int v = number(t.mid(eq + 1));
                const bool injector = t.startsWith("injector-");
                if (injector && (v < 1 || v > std::min(8, scen.cylinders)))
                    return bad(QStringLiteral("no injector %1 on this engine").arg(t.mid(eq + 1)));
                if (!injector && v != 1 && v != 2) return bad("measure-fails takes 1 or 2");
            }
            f->effect = t;
        }
        else return bad("unknown word " + t);
    }
    if (!trigger) return bad("no trigger");
    if (f->effect.isEmpty()) return bad("no effect");
    faults.push_back(std::move(f));
    // Fires right away a time-only state fault whose moment has already passed.
    timeFaults();
    return true;
}

void SimEcu::clearFaults()
{
    faults.clear();
    behaviours.clear();
    // With the behaviours gone, faultCauses withdraws the errors they raised.
    faultCauses();
}

// Errors whose cause is a behaviour fault: current while it lasts.
void SimEcu::faultCauses()
{
    int injector = 0;
    const bool injFault = behaviour(QStringLiteral("injector-fault"), &injector) && eng.key && !inBoot;
    // Errors change only on a transition: moving the fault to another injector clears the old
    // injector's error and sets the new one, and error 20 holds the injector number.
    if (injFault && currentErrors[20] != injector) {
        if (faultInjector > 0 && faultInjector != injector) setError(faultInjector - 1, 0);
        setError(injector - 1, 1);
        setError(20, injector);
        faultInjector = injector;
    } else if (!injFault && faultInjector > 0) {
        setError(faultInjector - 1, 0);
        setError(20, 0);
        faultInjector = 0;
    }
    const bool lost = behaviour(QStringLiteral("rpm-lost")) && eng.running && !inBoot;
    if (lost != rpmLostRaised) {
        setError(16, lost ? 1 : 0);
        rpmLostRaised = lost;
    }
}

bool SimEcu::behaviour(const QString& name, int* param) const
{
    for (const QString& b : behaviours) {
        if (b == name) return true;
        if (b.startsWith(name + '=')) {
            // The parameter comes from name=value via toInt, which gives 0 when the value is not a
            // number.
            if (param) *param = b.mid(name.size() + 1).toInt();
            return true;
        }
    }
    return false;
}

bool SimEcu::applyStateEffect(const QString& e)
{
    if (e == "unplug") { isUnplugged = true; return true; }
    if (e == "power-cut") { powerCut(); return true; }
    if (e == "boot") {
        // Power cut with the application made invalid.
        appFlash.markFailed();
        powerCut();
        return true;
    }
    // Other state effects become standing behaviours queried through behaviour(); false tells
    // matchFaults the frame is still answered.
    behaviours << e;
    return false;
}

// State effects triggered by time alone.
void SimEcu::timeFaults()
{
    for (auto& f : faults) {
        // Only faults without a frame trigger fire here: "always" fires on adding, an at= time
        // once the clock reaches it.
        if (f->fired || f->frameTriggered() || !isStateEffect(f->effect)) continue;
        if (f->atMs >= 0 && now < f->atMs * 1000.0) continue;
        f->fired = true;
        applyStateEffect(f->effect);
    }
}

SimEcu::FaultHit SimEcu::matchFaults(uint8_t cmd)
{
    FaultHit hit;
    for (auto& f : faults) {
        if (f->cmd >= 0 && f->cmd != cmd) continue;
        // matched counts every frame of the command before the other triggers are checked, so nth
        // counts frames, not applications of the fault.
        ++f->matched;
        if (f->nth > 0 && f->matched < f->nth) continue;
        if (f->after >= 0 && frames <= f->after) continue;
        if (f->atMs >= 0 && now < f->atMs * 1000.0) continue;
        const QString& e = f->effect;
        if (isStateEffect(e)) {
            if (f->fired) continue;
            f->fired = true;
            // unplug is only reported through the hit, not applied here, and the frame is lost.
            if (e == "unplug") { hit.lost = hit.unplug = true; continue; }
            if (applyStateEffect(e)) hit.lost = true;   // power cut / boot: the frame is lost
            continue;
        }
        // A limit of -1 is unlimited and 0 is used up; delays and length changes add up across
        // faults, while the other frame effects keep the last matching fault's value.
        if (f->limit == 0) continue;
        if (f->limit > 0) --f->limit;
        if (e == "silent") hit.lost = true;
        else if (e == "bad-xor") hit.badXor = true;
        else if (e == "bad-data") hit.badData = true;
        else if (e.startsWith("len")) hit.lenDelta += (e[3] == '+' ? 1 : -1) * number(e.mid(4));
        else if (e.startsWith("truncate=")) hit.truncate = number(e.mid(9));
        else if (e.startsWith("echo=")) hit.echo = number(e.mid(5));
        else if (e.startsWith("status=")) hit.status = number(e.mid(7));
        else if (e.startsWith("delay=")) hit.delayMs += number(e.mid(6));
        else if (e.startsWith("split=")) {
            const QStringList p = e.mid(6).split(':');
            hit.splitAfter = number(p[0]);
            hit.splitMs = number(p[1]);
        }
    }
    return hit;
}

void SimEcu::shapeReply(const FaultHit& hit, Reply& r) const
{
    r.execUs += hit.delayMs * 1000.0;
    if (r.frame.isEmpty()) return;
    QByteArray& f = r.frame;
    // Order matters: status rebuilds the reply, and echo swaps the command byte and recomputes the
    // checksum. bad-data, len and bad-xor come after that checksum, so it no longer matches.
    // Truncation cuts the altered frame last.
    if (hit.status >= 0) f = buildReply(uint8_t(f[3]), uint8_t(hit.status));
    if (hit.echo >= 0) {
        f[3] = char(hit.echo);
        f[f.size() - 1] = 0;
        f[f.size() - 1] = char(xorOf(f));
    }
    if (hit.badData && f.size() > 6) {
        // A data byte changed; the checksum stays that of the original.
        f[5] = char(uint8_t(f[5]) ^ 0x5A);
    }
    // The length byte wraps modulo 256: len+2 turns 0x08 into 0x0A, len-9 turns 0x08 into 0xFF.
    if (hit.lenDelta != 0) f[2] = char(uint8_t(f[2]) + hit.lenDelta);
    if (hit.badXor) f[f.size() - 1] = char(~uint8_t(f[f.size() - 1]));
    // A truncate value at or beyond the frame's size leaves the frame whole.
    if (hit.truncate >= 0 && hit.truncate < f.size()) f.truncate(hit.truncate);
    if (hit.splitAfter >= 0) {
        r.splitAfter = hit.splitAfter;
        r.splitPauseUs = hit.splitMs * 1000.0;
    }
}

} // namespace sim
