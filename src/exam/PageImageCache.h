#pragma once

#include "exam/PageDecoder.h"
#include "exam/PageFit.h"
#include "exam/PagePrefetchPlan.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QThreadPool>

#include <atomic>
#include <memory>
#include <optional>

/// The decoded pages around the one the page view shows. The neighbours are decoded on a worker
/// thread at the size the view will show them, so a page turn finds its page ready; the plan
/// decides which pages are kept. Workers touch only their own file and image: the result comes
/// back as a queued call, and the cache waits for a running decode before it goes away.
class PageImageCache : public QObject
{
    Q_OBJECT

public:
    /// reach: pages kept on each side of the one shown.
    explicit PageImageCache(int reach = 1, QObject* parent = nullptr);
    ~PageImageCache() override;
    PageImageCache(const PageImageCache&) = delete;
    PageImageCache& operator=(const PageImageCache&) = delete;

    /// A new set of page files (empty: none). Everything decoded or under way for the old set is
    /// dropped, even when the new set names the same files: a new exam brings new pictures.
    void setPageFiles(const QStringList& files);
    const QStringList& pageFiles() const { return files_; }
    /// The index of the file in the set, -1 when it is not one of its pages. A file named twice is
    /// looked for first at near, then next to it.
    int indexOf(const QString& path, int near) const;

    /// How the view shows pages now. Held pages too small for it are dropped and asked for again.
    void setFit(const PageFit& fit);
    const PageFit& fit() const { return fit_; }

    /// The page shown is now index (-1: none): pages out of reach are dropped, missing neighbours
    /// are asked for.
    void show(int index);

    /// The decoded page when it is held and sharp enough for the fit.
    std::optional<DecodedPage> page(int index) const;
    /// Keeps a page the view decoded itself; a null page marks it as not decodable.
    void store(int index, const DecodedPage& page);

    bool holds(int index) const { return page(index).has_value(); }
    /// Decodes asked for and not ended yet, including those whose result will be dropped.
    int decodesUnderWay() const { return underWay_; }
    const PagePrefetchPlan& plan() const { return plan_; }

signals:
    /// A neighbour was decoded and is kept.
    void pageDecoded(int index);
    /// A worker's result, on its way to the cache's own thread.
    void decodeArrived(int index, quint64 generation, const DecodedPage& decoded, QPrivateSignal);

private:
    void apply(const PagePrefetchPlan::Step& step);
    void request(int index);
    void decodeEnded(int index, quint64 generation, const DecodedPage& decoded);

    QStringList files_;
    PageFit fit_;
    PagePrefetchPlan plan_;
    QHash<int, DecodedPage> pages_;
    int underWay_ = 0;
    /// The plan's generation, for workers to skip decodes of a page set that is gone.
    std::shared_ptr<std::atomic<quint64>> liveGeneration_ = std::make_shared<std::atomic<quint64>>(0);
    QThreadPool workers_;
};
