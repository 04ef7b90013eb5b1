/*
 * Fills one record that says how a short message is to be treated, without sending or storing
 * anything itself. ClassifyShortMessage first sets defaults for a three-byte message that goes
 * plainly to THRU, then a switch on the kind overrides what differs. Controllers take a further
 * step through ClassifyController, which looks their row up in Controller4Parts. The thread's
 * switches and monitor state come in through the context and are only read.
 */
#include "app/instruments/ShortMessageRoute.h"

#include "app/instruments/PartLut.h"
#include "app/shared/ThreadMessages.h"
#include "suite/PartParameters.h"

namespace {

// Whether the message goes on to the processing threads: while forwarding and the monitor shows it.
bool Echoed(const SHORT_MESSAGE_CONTEXT& context, const std::atomic<BYTE> MONITOR_STATE_TYPE::*flag)
{
    // A null state counts as no echo. Relaxed loads suffice because each flag is used alone and
    // guards no other data read here.
    return context.forwarding && context.state && (context.state->*flag).load(std::memory_order_relaxed) != 0;
}

void ClassifyController(SHORT_MESSAGE_ROUTE& r, const SHORT_MESSAGE_CONTEXT& context)
{
    // An injected value keeps the row and value the caller passed; a MIDI controller takes them
    // from its two data bytes.
    if (!r.injected) {
        r.row = r.data1;
        r.value = r.data2;
        if (context.state && !context.state->echoControlChanges.load(std::memory_order_relaxed))
            r.marker = PROC_MESSAGE_CONTROL_NO_ECHO;
    }
    // The row indexes Controller4Parts below, so one outside the table leaves here with length 0,
    // which also keeps it out of the log.
    if (r.row < 0 || r.row >= LUT_ENTRIES) {
        r.length = 0;
        r.route = ShortRoute::None;
        r.plainThru = false;
        return;
    }
    const PART_PARAMETER_TYPE& entry = Controller4Parts[r.row];
    // Repeats are judged per channel, so an injected value for a part without a receive channel
    // (-1) is not filtered.
    if (context.redundancyFilter && entry.RepeatFilter && r.channel >= 0)
        r.filter = ShortFilter::Controller;
    switch (entry.Kind) {
    case PART_PARAMETER_KIND_PART:
    case PART_PARAMETER_KIND_CONTROLLER_PART:
        // With mapping off the route stays Plain and plainThru keeps the value the caller worked
        // out.
        if (context.mapControllers) {
            r.route = ShortRoute::Mapping;
            r.plainThru = false;
        }
        r.forward = Echoed(context, &MONITOR_STATE_TYPE::echoControlChanges);
        break;
    case PART_PARAMETER_KIND_CONTROLLER:
    case PART_PARAMETER_KIND_CHANNEL_MODE:
        r.forward = Echoed(context, &MONITOR_STATE_TYPE::echoControlChanges);
        break;
    case PART_PARAMETER_KIND_BANK_SELECT:
        r.route = ShortRoute::BankSelect;
        break;
    default:
        break;
    }
}

} // namespace

SHORT_MESSAGE_ROUTE ClassifyShortMessage(DWORD message, int status, int row, int value, int injectedChannel,
                                         const SHORT_MESSAGE_CONTEXT& context)
{
    SHORT_MESSAGE_ROUTE r;
    r.injected = status >= INPUT_INJECTED_CONTROLLER;
    // The top byte lies above the three MIDI bytes and marks a message the program made itself; it
    // is masked off again for r.message.
    const bool programMade = (message >> 24) != 0;
    r.received = !programMade && !r.injected;
    r.source = programMade ? OUT_MESSAGE_PROGRAM_MADE : OUT_MESSAGE_RECEIVED;
    r.message = message & 0x00FFFFFF;
    r.status = status;
    r.data1 = static_cast<BYTE>(message >> 8 & 0x7F);
    r.data2 = static_cast<BYTE>(message >> 16 & 0x7F);
    r.row = row;
    r.value = value;
    // A bound controller passes to THRU whatever the mode's two switches say. The cases below may
    // still clear this.
    r.plainThru = context.bound && (context.controller || (programMade ? context.thruProgram : context.thruReceived));
    r.channelMessage = status >= 0x80 && status < 0xF0;
    // Status 0x93 gives channel 3 here and kind 0x90 below; system messages get channel -1.
    r.channel = r.channelMessage ? (status & 0x0F) : (r.injected ? injectedChannel : -1);
    if (r.injected)
        r.kind = status == INPUT_INJECTED_CONTROLLER ? 0xB0 : 0xC0;
    else
        r.kind = status < 0xF0 ? (status & 0xF0) : status;
    r.length = 3;
    r.route = ShortRoute::Plain;
    r.marker = PROC_MESSAGE_SHORT;

    switch (r.kind) {
    case 0x80:
    case 0x90:
        r.forward = Echoed(context, &MONITOR_STATE_TYPE::echoNotes);
        // A controller with assigned keys: presses and releases go by the key's operation.
        if (context.state && context.state->keyCount > 0)
            r.route = ShortRoute::Key;
        if (!context.passNotes)
            r.plainThru = false;
        break;
    case 0xA0:
        r.forward = Echoed(context, &MONITOR_STATE_TYPE::echoPolyPressure);
        break;
    case 0xB0:
        ClassifyController(r, context);
        break;
    case 0xC0:
        // An injected program arrives in value, a MIDI program change in its first data byte.
        r.program = r.injected ? value : r.data1;
        if (context.redundancyFilter && r.channel >= 0)
            r.filter = ShortFilter::Program;
        r.forward = Echoed(context, &MONITOR_STATE_TYPE::echoProgramChanges);
        r.length = 2;
        r.route = ShortRoute::Mapping;
        break;
    case 0xD0:
        r.forward = Echoed(context, &MONITOR_STATE_TYPE::echoChannelPressure);
        r.length = 2;
        break;
    case 0xE0:
        // No channel test is needed, since a status byte of this kind carries one.
        if (context.redundancyFilter)
            r.filter = ShortFilter::PitchBend;
        r.forward = Echoed(context, &MONITOR_STATE_TYPE::echoPitchBend);
        break;
    case 0xF1:
    case 0xF3:
    case 0xF2:
    case 0xF6:
    case 0xFB:
    case 0xFA:
    case 0xFC:
        // System messages reach the processing threads only; they never go THRU.
        r.length = (r.kind == 0xF1 || r.kind == 0xF3) ? 2 : (r.kind == 0xF2 ? 3 : 1);
        r.route = ShortRoute::None;
        r.plainThru = false;
        r.forward = context.forwarding;
        // Both actions hang on a switch of the context, so FA or FC without it is just forwarded.
        if (r.kind == 0xFA && context.thruReceived)
            r.action = ShortAction::StartPlaying;
        else if (r.kind == 0xFC && context.redundancyFilter)
            r.action = ShortAction::AllSoundsOff;
        break;
    default:
        // Statuses not listed above, such as F8 (clock) and FE (active sensing), end here and go
        // nowhere.
        r.length = 0;
        r.route = ShortRoute::None;
        r.plainThru = false;
        break;
    }
    return r;
}
