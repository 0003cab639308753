#include "PageImageCache.h"

PageImageCache::PageImageCache(int reach, QObject* parent) : QObject(parent), plan_(reach)
{
    // One decoder at a time: the page shown, decoded on the GUI thread, must not wait for cores.
    workers_.setMaxThreadCount(1);
    connect(this, &PageImageCache::decodeArrived, this, &PageImageCache::decodeEnded, Qt::QueuedConnection);
}

PageImageCache::~PageImageCache()
{
    workers_.clear();
    workers_.waitForDone();
}

void PageImageCache::setPageFiles(const QStringList& files)
{
    files_ = files;
    apply(plan_.reset(static_cast<int>(files.size())));
    pages_.clear();
    liveGeneration_->store(plan_.generation());
}

int PageImageCache::indexOf(const QString& path, int near) const
{
    if (path.isEmpty()) {
        return -1;
    }
    for (const int index : {near, near + 1, near - 1}) {
        if (index >= 0 && index < files_.size() && files_.at(index) == path) {
            return index;
        }
    }
    return static_cast<int>(files_.indexOf(path));
}

void PageImageCache::setFit(const PageFit& fit)
{
    if (fit == fit_) {
        return;
    }
    fit_ = fit;
    for (auto it = pages_.begin(); it != pages_.end();) {
        if (DecodeCovers(it->image.size(), it->natural, fit_)) {
            ++it;
        } else {
            plan_.release(it.key());
            it = pages_.erase(it);
        }
    }
    show(plan_.current());
}

void PageImageCache::show(int index)
{
    if (index >= 0 || plan_.current() >= 0) {
        apply(plan_.moveTo(index));
    }
}

std::optional<DecodedPage> PageImageCache::page(int index) const
{
    const auto found = pages_.constFind(index);
    if (found == pages_.cend() || !DecodeCovers(found->image.size(), found->natural, fit_)) {
        return std::nullopt;
    }
    return *found;
}

void PageImageCache::store(int index, const DecodedPage& page)
{
    if (index < 0 || index >= files_.size()) {
        return;
    }
    if (page.isNull()) {
        plan_.fail(index);
        pages_.remove(index);
        return;
    }
    plan_.hold(index);
    pages_.insert(index, page);
}

void PageImageCache::apply(const PagePrefetchPlan::Step& step)
{
    for (const int index : step.drop) {
        pages_.remove(index);
    }
    for (const int index : step.request) {
        request(index);
    }
}

void PageImageCache::request(int index)
{
    const QString path = files_.at(index);
    const PageFit fit = fit_;
    const quint64 generation = plan_.generation();
    ++underWay_;
    // The worker holds copies only and hands its result over by a queued signal; the destructor
    // waits for it, so the cache is alive whenever it emits.
    workers_.start([this, index, path, fit, generation, live = liveGeneration_] {
        const bool stale = live->load() != generation;
        const DecodedPage decoded = stale ? DecodedPage() : PageDecoder::decode(path, fit);
        emit decodeArrived(index, generation, decoded, QPrivateSignal());
    });
}

void PageImageCache::decodeEnded(int index, quint64 generation, const DecodedPage& decoded)
{
    --underWay_;
    // A decode made for a smaller view or zoom is not good enough: ask again at today's size.
    if (!decoded.isNull() && !DecodeCovers(decoded.image.size(), decoded.natural, fit_)) {
        if (plan_.finish(index, generation, true)) {
            plan_.release(index);
            show(plan_.current());
        }
        return;
    }
    if (plan_.finish(index, generation, !decoded.isNull())) {
        pages_.insert(index, decoded);
        emit pageDecoded(index);
    }
}
