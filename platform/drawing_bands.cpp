// Banded drawing: the operations drawn into a raster port are held, then
// replayed in horizontal bands, each band on whichever thread takes it, every
// operation that reaches the band in order, clipped to the band's rows. A
// pixel lies in one band only and sees the same operations in the same order
// as when drawn straight, so the pixels are the same for any number of bands.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/drawing.h"
#include "platform/drawing_bands.h"
#include "platform/drawing_glyphs.h"

namespace platform {

int gDrawingThreads = -1;
int gDrawingBands = 0;

namespace {

// Threads kept for the bands, one job at a time.
class Workers {
public:
    ~Workers() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_) t.join();
    }

    // job(k) on threads k = 1 to threads - 1, returning at once.
    void Start(int threads, std::function<void(int)> job) {
        std::unique_lock<std::mutex> lock(mutex_);
        while (int(threads_.size()) < threads - 1) {
            const int k = int(threads_.size()) + 1;
            threads_.emplace_back([this, k] { Serve(k); });
        }
        job_ = std::move(job);
        wanted_ = threads;
        busy_ = threads - 1;
        ++round_;
        lock.unlock();
        wake_.notify_all();
    }
    // Until the threads started are done.
    void Join() {
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [this] { return busy_ == 0; });
        job_ = nullptr;
    }

private:
    void Serve(int k) {
        uint64_t seen = 0;
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stop_ || round_ != seen; });
            if (stop_) return;
            seen = round_;
            if (k >= wanted_) continue;
            lock.unlock();
            job_(k);
            lock.lock();
            if (--busy_ == 0) done_.notify_one();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::vector<std::thread> threads_;
    std::function<void(int)> job_;
    uint64_t round_ = 0;
    int wanted_ = 0, busy_ = 0;
    bool stop_ = false;
};

Workers& TheWorkers() {
    static Workers workers;
    return workers;
}

int ThreadsWanted() {
    if (gDrawingThreads >= 0) return gDrawingThreads;
    return std::clamp(int(std::thread::hardware_concurrency()), 1, 12);
}

// Below this many operations the threads are not worth waking (unless the
// threads are set).
constexpr size_t kFewItems = 2000;


}  // namespace

void RasterPort::ReplayBand(const Bands& bands, int band) {
    const Bands::Held& held = bands.held;
    SetRows(band << bands.shift, (band + 1) << bands.shift);
    uint32_t paint = UINT32_MAX;
    size_t place = 0;  // the next place to take
    for (uint32_t number : held.bands[size_t(band)]) {
        const Bands::Item& item = held.items[number];
        if (place < held.places.size() && held.places[place].from <= number) {
            while (place + 1 < held.places.size() && held.places[place + 1].from <= number)
                ++place;
            origin_ = held.places[place].origin;
            clip_ = held.places[place].clip;
            ++stateSerial_;
            ++place;
        }
        if (item.paint != paint) {
            paint = item.paint;
            const Bands::Paint& p = held.paints[paint];
            pen_.pnSize = p.pnSize;
            pen_.pnMode = p.pnMode;
            pen_.pnPat = p.pnPat;
            fore_ = p.fore;
            back_ = p.back;
            text_ = p.text;
            glyphs_ = p.glyphs;
        }
        switch (item.op) {
            case Bands::kLine:
                DoLine(Point{item.r.top, item.r.left}, Point{item.r.bottom, item.r.right});
                break;
            case Bands::kRect: DoRect(item.verb, item.r); break;
            case Bands::kOval: DoOval(item.verb, item.r); break;
            case Bands::kPoly:
                DoPoly(item.verb, held.points.data() + item.poly.first, int(item.poly.count));
                break;
            case Bands::kText: {
                const uint8_t* chars = held.chars.data() + item.text.first;
                DoText(item.text.at, chars + 2, chars[0] | chars[1] << 8);
                break;
            }
        }
    }
}

void RasterPort::DrawBands(Bands& b) {
    const auto& bands = b.held.bands;
    for (int band = b.next++; band < b.count; band = b.next++)
        if (!bands[size_t(band)].empty()) ReplayBand(b, band);
}

void RasterPort::Release() {
    Bands& b = *bands_;
    Bands::Held& h = b.held;
    if (h.items.empty()) return;
    const bool few = gDrawingThreads < 0 && h.items.size() < kFewItems;
    const int threads = few ? 1 : std::min(ThreadsWanted(), b.count);
    while (int(b.ports.size()) < std::max(threads, 1))
        b.ports.push_back(std::unique_ptr<RasterPort>(new RasterPort(*bits_, 0, 0)));
    b.next = 0;
    if (threads > 1) TheWorkers().Start(threads, [&b](int k) { b.ports[size_t(k)]->DrawBands(b); });
    b.ports[0]->DrawBands(b);
    if (threads > 1) TheWorkers().Join();
    h.Clear();
}

BandedDrawing::BandedDrawing() {
    auto* port = dynamic_cast<RasterPort*>(GetPort());
    if (!port || port->band_ || ThreadsWanted() < 1) return;
    if (!port->bands_) port->bands_ = std::make_unique<RasterPort::Bands>();
    RasterPort::Bands& h = *port->bands_;
    if (h.depth++ > 0) {
        port_ = port;
        return;
    }
    h.held.Clear();
    h.Layout(port->bits_->Height(), gDrawingBands > 0 ? gDrawingBands : 4 * ThreadsWanted());
    h.generation = TextRendererGeneration();
    HoldGlyphs(true);
    port_ = port;
}

BandedDrawing::~BandedDrawing() {
    if (!port_) return;
    RasterPort::Bands& h = *port_->bands_;
    if (h.depth > 1) {
        --h.depth;
        return;
    }
    port_->Release();
    h.depth = 0;
    HoldGlyphs(false);
}

}  // namespace platform
