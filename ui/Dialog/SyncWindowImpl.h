// A window that takes part in docking and snapping (DialogUtility::CSyncWindow):
// its presses on the caption and borders, system commands, moves and sizes
// drive its sync window. The master (the main window) also carries the docked
// windows along on each move and restored size.
#pragma once

#include "platform/ui/WindowPlacement.h"
#include "ui/DialogUtility/SyncWindow.h"

#include <boost/function.hpp>

namespace Dialog {

template <class Base>
class CSyncWindowImpl : public Base {
public:
    using Base::Base;

    // Binds the group switch and the snapping distance to a settings record
    // (its System section: IsSyncWindowsEnabled, GetSnappingThreshold), read at each use.
    template <class Settings>
    void InitializeSyncWindow(Settings& settings, DialogUtility::CSyncWindow* master)
    {
        auto* system = &settings.System;
        InitializeSyncWindow(boost::function<bool()>([system] { return system->IsSyncWindowsEnabled(); }),
                             boost::function<int()>([system] { return system->GetSnappingThreshold(); }), master);
    }
    void InitializeSyncWindow(boost::function<bool()> enabled, boost::function<int()> threshold,
                              DialogUtility::CSyncWindow* master)
    {
        syncWindow.Initialize(std::move(enabled), std::move(threshold), this, master);
    }

    DialogUtility::CSyncWindow syncWindow;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        switch (msg) {
        case WM_SYSCOMMAND:
            // Compared whole: a command carrying a hit code follows a press
            // that has already begun tracking.
            if (wParam == SC_SIZE || wParam == SC_MOVE)
                syncWindow.BeginTracking(false);
            else if (wParam == SC_MAXIMIZE || wParam == SC_RESTORE)
                syncWindow.BeginTracking(true);
            break;
        case WM_NCLBUTTONDOWN:
            syncWindow.BeginTracking(false);
            break;
        case WM_NCLBUTTONDBLCLK:
            syncWindow.BeginTracking(true);
            break;
        case WM_LBUTTONUP:
        case WM_NCLBUTTONUP:
            syncWindow.EndTracking();
            break;
        case WM_ENTERSIZEMOVE:
            // A move the window manager made is reported after the fact as
            // one tracking step with no press before it.
            if (syncWindow.trackMode == 0)
                syncWindow.BeginTracking(false);
            break;
        case WM_EXITSIZEMOVE: {
            const LRESULT result = Base::WindowProc(msg, wParam, lParam);
            syncWindow.EndTracking(); // the release ends the loop; no button-up follows
            return result;
        }
        case WM_MOVING: {
            const LRESULT result = Base::WindowProc(msg, wParam, lParam);
            syncWindow.OnMoving(reinterpret_cast<RECT*>(lParam));
            return result;
        }
        case WM_SIZING: {
            const LRESULT result = Base::WindowProc(msg, wParam, lParam);
            syncWindow.OnSizing(static_cast<UINT>(wParam), reinterpret_cast<RECT*>(lParam));
            return result;
        }
        default:
            break;
        }
        return Base::WindowProc(msg, wParam, lParam);
    }
};

template <class Base>
class CSyncMasterWindowImpl : public CSyncWindowImpl<Base> {
public:
    using CSyncWindowImpl<Base>::CSyncWindowImpl;

protected:
    void OnMove(int x, int y) override
    {
        CSyncWindowImpl<Base>::OnMove(x, y);
        if (!IsIconic(this))
            this->syncWindow.OnMoveOrSize();
    }
    void OnSize(UINT type, int cx, int cy) override
    {
        CSyncWindowImpl<Base>::OnSize(type, cx, cy);
        if (type == SIZE_RESTORED)
            this->syncWindow.OnMoveOrSize();
    }
};

} // namespace Dialog
