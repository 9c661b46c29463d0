/*
 * Gathers requests to fit the sonograph buffer into one settings change. RequestAdjust notes the
 * wish and posts a delayed action, and OnDelayedAdjust, or AdjustNow without waiting, leads to
 * DoAdjustBufferSize, which hands a CSetSonographBufferSize to the apply hook.
 */
#include "MainWindow/Graphs/SonographBufferSize.h"

#include "Settings/SystemProfile.h"

namespace Dialog {

void SonographBufferSize::RequestAdjust()
{
    if (!switchedOn || !CSystemProfile::GetCurrent().Sonograph.AutoAdjustBufferSize)
        return;
    requested = true;
    // The end of playback asks again.
    if (hooks.isPlaying && hooks.isPlaying())
        return;
    pending = true;
    if (hooks.post)
        hooks.post(kDelayedAction, kDelayMs);
}

void SonographBufferSize::OnDelayedAdjust()
{
    pending = false;
    // If playback began during the delay, `requested` stays set and OnPlayStopped posts the action
    // again.
    if (!(hooks.isPlaying && hooks.isPlaying()))
        DoAdjustBufferSize();
}

void SonographBufferSize::AdjustNow()
{
    if (!switchedOn)
        return;
    if (pending && hooks.cancel)
        hooks.cancel(kDelayedAction);
    pending = false;
    DoAdjustBufferSize();
}

void SonographBufferSize::OnPlayStopped()
{
    if (requested)
        RequestAdjust();
}

void SonographBufferSize::DoAdjustBufferSize()
{
    // Cleared before the size is known, so a fit that finds no size is dropped, not retried.
    requested = false;
    if (!hooks.fittingSize)
        return;
    const SIZE size = hooks.fittingSize();
    // A minimised or hidden sonograph has no size to fit.
    if (size.cx <= 0 || size.cy <= 0)
        return;
    CSetSonographBufferSize change(size.cx, size.cy);
    if (hooks.apply)
        hooks.apply(change);
}

void CSetSonographBufferSize::Modify(CSystemProfile& settings)
{
    settings.Sonograph.Width = width;
    settings.Sonograph.Height = height;
    settings.Sonograph.Normalize();
}

} // namespace Dialog
