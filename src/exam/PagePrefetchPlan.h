#pragma once

#include <QList>
#include <QSet>

/// Decides which pages of an exam are kept decoded around the page shown, so a page turn finds
/// its page ready. Pages are indexes 0 .. pageCount - 1. A page is held (decoded and kept), pending
/// (a decode is under way) or failed (its decode did not give a picture), or none of these.
/// Only the pages within reach of the one shown are held or pending; the rest are dropped, so the
/// memory stays bounded whatever the exam's length.
///
/// Every decode is stamped with the generation it was asked in. A new page set starts a new
/// generation, so a decode of an earlier exam that ends late is never taken for a page of this one.
class PagePrefetchPlan
{
public:
    /// What a move asks of the cache: images to let go and decodes to start, in that order.
    struct Step
    {
        QList<int> drop;
        QList<int> request;

        bool operator==(const Step&) const = default;
    };

    /// reach: how many pages on each side of the shown one are kept; 0 keeps only the shown page.
    explicit PagePrefetchPlan(int reach = 1);

    /// Starts over with a set of pageCount pages, none shown: everything held or pending belongs to
    /// the old set and is forgotten. Starts a new generation.
    Step reset(int pageCount);

    /// The page shown is now current (-1: none). Held and pending pages out of reach are dropped;
    /// neighbours within reach that are neither held, pending nor failed are requested and become
    /// pending. The shown page itself is never requested: the view decodes it at once when it is
    /// not held.
    Step moveTo(int current);

    /// A decode of page, asked in generation, has ended. True when its picture is to be kept: it
    /// belongs to this generation and the page is still pending. A failed decode marks the page
    /// failed, so it is not asked for again in this set.
    bool finish(int page, quint64 generation, bool decoded);

    /// The view decoded page itself: it is held now.
    void hold(int page);
    /// The view could not decode page: it is failed.
    void fail(int page);
    /// A held page is no longer good enough (a zoom needs it larger): it is forgotten, so the next
    /// move asks for it again.
    void release(int page);

    quint64 generation() const { return generation_; }
    int pageCount() const { return pageCount_; }
    int current() const { return current_; }
    bool isHeld(int page) const { return held_.contains(page); }
    bool isPending(int page) const { return pending_.contains(page); }
    bool isFailed(int page) const { return failed_.contains(page); }
    /// Held pages in ascending order.
    QList<int> held() const;
    /// Pending pages in ascending order.
    QList<int> pending() const;

private:
    bool withinReach(int page) const;
    bool isPage(int page) const { return page >= 0 && page < pageCount_; }

    int reach_;
    int pageCount_ = 0;
    int current_ = -1;
    quint64 generation_ = 0;
    QSet<int> held_;
    QSet<int> pending_;
    QSet<int> failed_;
};
