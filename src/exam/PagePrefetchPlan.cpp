/*
 * Bookkeeping for decoding pages ahead around the shown one: a page sits in at most one of three
 * sets, held, pending or failed. moveTo drops pages out of reach and requests missing neighbours;
 * finish, hold and fail record how decodes ended; reset forgets everything and bumps the
 * generation. The plan only decides, and the caller does the decoding and freeing each Step names.
 */
#include "PagePrefetchPlan.h"

#include <algorithm>
#include <cstdlib>

namespace {

QList<int> sorted(const QSet<int>& pages)
{
    QList<int> list(pages.cbegin(), pages.cend());
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace

// A negative reach is clamped to 0, which keeps only the shown page.
PagePrefetchPlan::PagePrefetchPlan(int reach) : reach_(std::max(0, reach)) {}

PagePrefetchPlan::Step PagePrefetchPlan::reset(int pageCount)
{
    Step step;
    // The old set's held and pending pages, ascending, for the caller to free.
    step.drop = sorted(held_ + pending_);
    held_.clear();
    pending_.clear();
    failed_.clear();
    pageCount_ = std::max(0, pageCount);
    current_ = -1;
    // finish refuses every decode stamped before this.
    ++generation_;
    return step;
}

bool PagePrefetchPlan::withinReach(int page) const
{
    // With no page shown nothing is in reach; current 5, reach 1 keeps 4, 5 and 6.
    return isPage(page) && current_ >= 0 && std::abs(page - current_) <= reach_;
}

PagePrefetchPlan::Step PagePrefetchPlan::moveTo(int current)
{
    // An index outside the set counts as none shown, so the loop below drops every held and
    // pending page.
    current_ = isPage(current) ? current : -1;
    Step step;
    // Iterates a sorted copy because it removes from the sets it reads.
    for (const int page : sorted(held_ + pending_)) {
        if (!withinReach(page)) {
            held_.remove(page);
            pending_.remove(page);
            step.drop.append(page);
        }
    }
    if (current_ < 0) {
        return step;
    }
    // Nearest first, the next page before the previous one: students mostly read forwards.
    for (int distance = 1; distance <= reach_; ++distance) {
        // Current 5, reach 2 requests 6, 4, 7, 3, skipping indexes outside 0 .. pageCount - 1.
        for (const int page : {current_ + distance, current_ - distance}) {
            if (isPage(page) && !held_.contains(page) && !pending_.contains(page) && !failed_.contains(page)) {
                pending_.insert(page);
                step.request.append(page);
            }
        }
    }
    return step;
}

bool PagePrefetchPlan::finish(int page, quint64 generation, bool decoded)
{
    // A stale generation, or a page no longer pending because a move dropped it, is refused.
    if (generation != generation_ || !pending_.remove(page)) {
        return false;
    }
    if (!decoded) {
        // moveTo skips failed pages until the next reset.
        failed_.insert(page);
        return false;
    }
    held_.insert(page);
    return true;
}

void PagePrefetchPlan::hold(int page)
{
    if (isPage(page)) {
        pending_.remove(page);
        failed_.remove(page);
        held_.insert(page);
    }
}

void PagePrefetchPlan::fail(int page)
{
    if (isPage(page)) {
        pending_.remove(page);
        held_.remove(page);
        failed_.insert(page);
    }
}

void PagePrefetchPlan::release(int page)
{
    // Only the held mark goes; a page that is pending or failed stays so.
    held_.remove(page);
}

QList<int> PagePrefetchPlan::held() const
{
    return sorted(held_);
}

QList<int> PagePrefetchPlan::pending() const
{
    return sorted(pending_);
}
