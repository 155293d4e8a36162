// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serverwindows/serverwindows.h"

#include <string>
#include <utility>
#include <vector>

/// Window services over a list of pretend windows, in enumeration order. Records each posted
/// command as (window, command).
class FakeServerWindows final : public ServerWindows
{
public:
    struct Window
    {
        Handle parent = 0; ///< 0: a top-level window
        std::wstring className;
        std::wstring title;
        std::wstring executable;
        bool acceptsPosts = true;
    };

    /// Adds a window; its handle is its place in the list plus one.
    Handle add(Window window)
    {
        m_windows.push_back(std::move(window));
        // The size after the append is the new handle: the first window gets 1, the second 2.
        // Handle 0 thus stays free to mean "no window" or "no parent".
        return m_windows.size();
    }

    // Accepted commands only, oldest first; a refused post leaves no entry.
    std::vector<std::pair<Handle, unsigned>> posted;

    // Returns the first match in the order of adding, or 0 when there is none. An empty class name
    // matches any class; otherwise the class must match exactly, case included.
    Handle findTopLevel(const std::wstring &className, const std::wstring &title) override
    {
        for (Handle h = 1; h <= m_windows.size(); ++h) {
            const Window &w = at(h);
            // The system compares titles without regard to case.
            if (w.parent == 0 && (className.empty() || w.className == className)
                && lower(w.title) == lower(title))
                return h;
        }
        return 0;
    }
    // For 0, the top-level windows only; for any other handle, its descendants at every depth.
    // With 2 inside 1 and 3 inside 2, children(0) gives 1 and children(1) gives 2 and 3.
    std::vector<Handle> children(Handle parent) override
    {
        std::vector<Handle> out;
        for (Handle h = 1; h <= m_windows.size(); ++h) {
            if (parent == 0 ? at(h).parent == 0 : isBelow(h, parent))
                out.push_back(h);
        }
        return out;
    }
    std::wstring className(Handle window) override { return at(window).className; }
    std::wstring title(Handle window) override { return at(window).title; }
    std::wstring executablePath(Handle window) override { return at(window).executable; }
    bool postCommand(Handle window, unsigned command) override
    {
        if (!at(window).acceptsPosts)
            return false;
        posted.emplace_back(window, command);
        return true;
    }

private:
    // vector::at throws std::out_of_range for an unknown handle, and for 0 too, as 0 - 1 wraps to
    // a huge index.
    const Window &at(Handle h) const { return m_windows.at(h - 1); }
    bool isBelow(Handle h, Handle ancestor) const
    {
        // Climbs from parent to parent until a top-level window ends the chain, so a window is not
        // below itself.
        for (Handle p = at(h).parent; p != 0; p = at(p).parent) {
            if (p == ancestor)
                return true;
        }
        return false;
    }
    // Folds A to Z only; other letters must match exactly.
    static std::wstring lower(std::wstring text)
    {
        for (wchar_t &c : text) {
            if (c >= L'A' && c <= L'Z')
                c = static_cast<wchar_t>(c - L'A' + L'a');
        }
        return text;
    }

    std::vector<Window> m_windows;
};
