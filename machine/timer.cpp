/*
 * Turns the timer's latch and control registers into a deadline on the processor clock instead of
 * decrementing a counter. Starting arms the processor's one-shot timer with that deadline, and the
 * callback sets the flag, updates the interrupt and re-arms or stops. Count reads are worked out
 * from the cycles left.
 */
#include "machine/timer.h"

#include "cpu/mc6809.h"

namespace {

constexpr int kReset = 0x01;
constexpr int kPrescaler = 0x04;
constexpr int kModeBits = 0x38;
constexpr int kStopModes = 0x28;  // bit 3 or 5 set: the timer stops at time-out

int latch(const mc6846_t* m) { return m->tmsb * 256 + m->tlsb; }

void start(mc6846_t* m) {
    // A latch of 100 with the prescaler on gives a deadline 800 cycles ahead.
    m->timeout = mc6809_clock() + static_cast<uint64_t>(m->timer_ratio) * static_cast<uint64_t>(latch(m));
    mc6809_SetTimer(m->timeout, TimerCallback, m);
}

void stop(mc6846_t* m) { mc6809_SetTimer(MC6809_TIMER_DISARMED, TimerCallback, m); }

void clear_flag(mc6846_t* m) {
    m->csr &= ~0x01;
    mc6846_UpdateIrq(m);
}

// A deadline already reached means the count has run out: it reads 0.
int count(const mc6846_t* m) {
    const uint64_t now = mc6809_clock();
    if (m->timeout <= now) return 0;
    return static_cast<int>((m->timeout - now) / static_cast<uint64_t>(m->timer_ratio));
}

}  // namespace

void mc6846_Init(mc6846_t* m, int crc, int prc, int write_mask) {
    m->prc_write_mask = write_mask;
    m->crc = crc;
    m->prc = prc;
    m->timer_ratio = 1;
    m->csr = 0;
    m->ddrc = 0;
    m->tcr = 0;
    m->tmsb = 0;
    m->tlsb = 0;
    m->timeout = 0;
    m->callback = TimerCallback;
    stop(m);
}

// The restart counts from the current clock, not the old deadline, so a late time-out lengthens
// that period.
void TimerCallback(void* data) {
    auto* m = static_cast<mc6846_t*>(data);
    m->csr |= 0x01;
    mc6846_UpdateIrq(m);
    if ((m->tcr & kStopModes) == 0)
        start(m);
    else
        stop(m);
}

int mc6846_ReadCountHigh(mc6846_t* m) {
    clear_flag(m);
    if (m->tcr & kReset) return m->tmsb;
    return (count(m) >> 8) & 0xFF;
}

int mc6846_ReadCountLow(const mc6846_t* m) {
    if (m->tcr & kReset) return m->tlsb;
    return count(m) & 0xFF;
}

void mc6846_WriteControl(mc6846_t* m, int value) {
    // The ratio must be set before start(), which multiplies the latch by it.
    m->timer_ratio = (value & kPrescaler) ? 8 : 1;
    m->tcr = value;
    if (value & kReset) {
        stop(m);
        clear_flag(m);
    } else {
        start(m);
        // The enable bit may have changed under a flag already set.
        mc6846_UpdateIrq(m);
    }
}

// Only stores the byte; write it before the low byte, which may start the count.
void mc6846_WriteLatchHigh(mc6846_t* m, int value) { m->tmsb = value; }

void mc6846_WriteLatchLow(mc6846_t* m, int value) {
    m->tlsb = value;
    // Control 0x50 has mode bit 0x10 set, so the running count and flag stay untouched.
    if (m->tcr & kModeBits) return;  // the new latch takes effect at the next time-out
    clear_flag(m);
    m->tcr &= ~kReset;
    start(m);
}
