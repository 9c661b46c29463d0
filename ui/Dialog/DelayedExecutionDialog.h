// Actions registered under integer ids that run on one window timer after a
// delay, coalesced: however often ids are posted, each pending action runs
// once, one delay after the last post.
#pragma once

#include "platform/ui/Window.h"

#include <boost/function.hpp>
#include <map>
#include <set>
#include <utility>

namespace Dialog {

template <class Base>
class CDelayedExecutionDialog : public Base {
public:
    using Base::Base;
    ~CDelayedExecutionDialog() override
    {
        if (activeTimer)
            this->KillTimer(activeTimer);
    }

    // Timer id 0 switches delayed execution off. Forgets every action and post.
    void InitializeDelayedExecution(UINT_PTR id)
    {
        timerId = id;
        if (activeTimer) {
            this->KillTimer(activeTimer);
            activeTimer = 0;
        }
        actions.clear();
        pending.clear();
    }

    void Register(int id, boost::function<void()> action) { actions[id] = std::move(action); }

    // Restarts the countdown with this post's delay. False when delayed
    // execution is off (nothing is kept) or the timer could not be set (the
    // id stays pending for a later post).
    bool Post(int id, UINT elapseMs)
    {
        if (timerId == 0)
            return false;
        pending.insert(id);
        activeTimer = this->SetTimer(timerId, elapseMs);
        return activeTimer != 0;
    }

    // Takes a pending id back; the timer stops when nothing is left to run.
    bool Cancel(int id)
    {
        if (pending.erase(id) == 0)
            return false;
        if (pending.empty() && activeTimer) {
            this->KillTimer(activeTimer);
            activeTimer = 0;
        }
        return true;
    }

    bool IsPending(int id) const { return pending.count(id) != 0; }

protected:
    // A derived window that handles WM_TIMER itself passes every id on here.
    void OnTimer(UINT_PTR id) override
    {
        if (activeTimer != 0 && id == activeTimer) {
            this->KillTimer(activeTimer);
            activeTimer = 0;
            // The set is taken out first: an action that posts again (itself
            // or another id) re-arms the timer for a fresh set, which must not
            // be cleared when this walk ends.
            std::set<int> due;
            due.swap(pending);
            for (int action : due) {
                auto it = actions.find(action);
                if (it == actions.end() || it->second.empty())
                    continue;
                const boost::function<void()> run = it->second; // an action may re-register itself
                run();
            }
        }
        Base::OnTimer(id);
    }

    UINT_PTR timerId = 0;
    UINT_PTR activeTimer = 0;
    std::map<int, boost::function<void()>> actions;
    std::set<int> pending;
};

} // namespace Dialog
