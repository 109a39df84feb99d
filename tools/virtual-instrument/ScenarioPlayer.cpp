/*
 * Plays the step tree back as a queue of timed events. peek() calls fill(), which pulls steps
 * through nextStep() until the outbox holds something or the play is over, and take() removes what
 * the caller has used. m_cursor is the due time of the next event: reports move it on by the
 * interval, pauses by their length. In full packing, m_pack holds bytes that do not yet fill a
 * report, so most other steps flush it first to keep the order. An unplug with a replug blocks the
 * queue until resume().
 */
#include "ScenarioPlayer.h"

namespace VirtualInstrument {

// The stack points into the scenario's own step lists, so the shared pointer has to be held as
// long as the player lives. A null scenario leaves the stack empty and the play ends at once.
ScenarioPlayer::ScenarioPlayer(std::shared_ptr<const Scenario> scenario)
    : m_scenario(std::move(scenario))
{
    if (m_scenario)
        m_stack.push_back({&m_scenario->steps(), 0, 1});
}

// Walks the tree without recursion, with one Level per repeat being played. The index moves on
// before a body is pushed, so the walk continues behind the repeat once the body is done. Null
// means the end, or a failure set by stall().
const ScenarioStep *ScenarioPlayer::nextStep()
{
    // A loop of nothing but empty or zero-count repeats never yields a step: give up like
    // fill() does with settings-only loops, instead of spinning here for ever.
    for (int walked = 0; !m_stack.empty(); ++walked) {
        if (walked > maxIdleSteps) {
            stall();
            return nullptr;
        }
        Level &level = m_stack.back();
        if (level.index < level.steps->size()) {
            const ScenarioStep &step = (*level.steps)[level.index++];
            if (step.kind == ScenarioStep::Repeat) {
                if (step.value != 0 && !step.body.empty())
                    m_stack.push_back({&step.body, 0, step.value});
                continue;
            }
            return &step;
        }
        // remaining counts the current pass too: a repeat of 3 goes 3, 2, 1 and is popped at 0,
        // after three passes. A negative count is never decremented and so never ends.
        if (level.remaining < 0 || --level.remaining > 0) {
            level.index = 0;
            continue;
        }
        m_stack.pop_back();
    }
    return nullptr;
}

void ScenarioPlayer::stall()
{
    // Ending quietly here would pass for the scenario's end and hide the steps after it.
    m_failure = QStringLiteral("%1 steps in a row sent nothing (a repeat of settings, pauses or "
                               "empty loops?); the rest of the scenario is not played")
                    .arg(maxIdleSteps);
}

// Takes at most maxPayload bytes. A payload of 5 gives a length byte of 5, the 5 bytes and 58
// zeros.
void ScenarioPlayer::pushPayload(const QByteArray &payload)
{
    // The instrument's reports are fixed-size: length byte, payload, zero padding.
    Event event;
    event.kind = Event::Report;
    event.report = QByteArray(reportSize, '\0');
    event.report[0] = char(payload.size());
    event.report.replace(1, payload.size(), payload);
    event.report.resize(reportSize);
    event.due = m_cursor;
    m_cursor += m_interval;
    m_outbox.push_back(std::move(event));
}

void ScenarioPlayer::flushPack()
{
    if (!m_pack.isEmpty())
        pushPayload(m_pack);
    m_pack.clear();
}

// Without cuts, 150 bytes become payloads of 63, 63 and 24. In full packing the last 24 stay in
// m_pack, where the next data step can join them. A cut forces the report to end there in both
// modes; the end of the step itself does not flush the pack.
void ScenarioPlayer::addData(const ScenarioStep &step)
{
    int start = 0;
    std::vector<int> ends = step.cuts;
    ends.push_back(step.bytes.size());
    for (size_t i = 0; i < ends.size(); ++i) {
        const QByteArray segment = step.bytes.mid(start, ends[i] - start);
        start = ends[i];
        if (m_packFull) {
            m_pack.append(segment);
            while (m_pack.size() >= maxPayload) {
                pushPayload(m_pack.left(maxPayload));
                m_pack.remove(0, maxPayload);
            }
            if (i + 1 < ends.size())
                flushPack();
        } else {
            for (int at = 0; at < segment.size(); at += maxPayload)
                pushPayload(segment.mid(at, maxPayload));
        }
    }
}

void ScenarioPlayer::fill()
{
    // Runs only while the outbox is empty, so repeated peeks neither advance the scenario nor
    // change the times.
    for (int idle = 0; m_outbox.empty() && !m_exhausted; ++idle) {
        if (idle >= maxIdleSteps)
            stall();
        const ScenarioStep *step = m_failure.isEmpty() ? nextStep() : nullptr;
        if (!step) {
            // Bytes still waiting in the pack go out as a last, partly filled report before the
            // end shows.
            flushPack();
            m_exhausted = true;
            break;
        }
        switch (step->kind) {
        case ScenarioStep::Data:
            addData(*step);
            break;
        case ScenarioStep::Report: {
            flushPack();
            Event event;
            event.kind = Event::Report;
            event.report = step->bytes;
            event.due = m_cursor;
            m_cursor += m_interval;
            m_outbox.push_back(std::move(event));
            break;
        }
        case ScenarioStep::Pause:
            flushPack();
            // Comes on top of the interval: with an interval of 10, a report at 0 and a pause of
            // 100, the next report is due at 110.
            m_cursor += step->value;
            break;
        case ScenarioStep::Interval:
            // Does not flush: it changes only the gap after the next report, and waiting bytes may
            // still be joined by later data.
            m_interval = step->value;
            break;
        case ScenarioStep::Packing:
            // Frame packing never looks at m_pack, so bytes left there would come out after later
            // frames.
            flushPack();
            m_packFull = step->value != 0;
            break;
        case ScenarioStep::Errors:
            flushPack();
            // All share one due time and leave the cursor alone; each failing read uses up one of
            // them.
            for (qint64 i = 0; i < step->value; ++i) {
                Event event;
                event.kind = Event::Error;
                event.due = m_cursor;
                m_outbox.push_back(std::move(event));
            }
            break;
        case ScenarioStep::Stall: {
            flushPack();
            // The reports after it keep their times: they are late when the read returns.
            Event event;
            event.kind = Event::Stall;
            event.due = m_cursor;
            event.stallMs = step->value;
            m_outbox.push_back(std::move(event));
            break;
        }
        case ScenarioStep::Unplug: {
            flushPack();
            Event event;
            event.kind = Event::Unplugged;
            event.due = m_cursor;
            event.replugMs = step->value;
            event.report = step->bytes;
            m_outbox.push_back(std::move(event));
            // Without a replug nothing after this ever plays.
            m_exhausted = step->value < 0;
            break;
        }
        case ScenarioStep::Repeat:
            break; // expanded by nextStep()
        }
    }
}

const ScenarioPlayer::Event &ScenarioPlayer::peek()
{
    fill();
    if (m_outbox.empty()) {
        m_end.due = m_cursor;
        return m_end;
    }
    return m_outbox.front();
}

// The pack is already empty here, since the unplug flushed it. Interval and packing carry over;
// only the clock starts again at 0.
bool ScenarioPlayer::resume()
{
    if (m_outbox.empty() || m_outbox.front().kind != Event::Unplugged || m_outbox.front().replugMs < 0)
        return false;
    m_outbox.pop_front();
    m_cursor = 0;
    return true;
}

// An unplug stays in front, for only resume() may remove it; at the end there is nothing to
// remove.
void ScenarioPlayer::take()
{
    if (!m_outbox.empty() && m_outbox.front().kind != Event::Unplugged)
        m_outbox.pop_front();
}

} // namespace VirtualInstrument
