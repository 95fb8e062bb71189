#include "platform/gpu/PassProfile.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>

#include "platform/gpu/DeviceContext.h"

namespace Platform::Gpu {

std::atomic<bool> PassProfile::enabled_{false};

namespace {

struct Totals {
    std::mutex mutex;
    std::map<std::string, PassProfile::Sum> byKind;
};

Totals& totals() {
    static Totals t;
    return t;
}

// One open scope of this thread: its kind path, its query and when its current stretch of own time began.
struct OpenPass {
    std::string path;
    DeviceContext* context = nullptr;
    GLuint query = 0;
    std::chrono::steady_clock::time_point since;
    std::uint64_t gpuNs = 0;
    std::uint64_t wallNs = 0;
};

thread_local std::vector<OpenPass> openPasses;

std::uint64_t nanosSince(std::chrono::steady_clock::time_point t) {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t).count());
}

// Ends the pass's current stretch: the GPU has finished everything queued in it.
void pause(OpenPass& pass) {
    pass.context->finish();
    glEndQuery(GL_TIME_ELAPSED);
    GLuint64 elapsed = 0;
    glGetQueryObjectui64v(pass.query, GL_QUERY_RESULT, &elapsed);
    const std::uint64_t wall = nanosSince(pass.since);
    // Both ends of the stretch waited for the GPU, so its GPU time lies within its wall time; a query the
    // driver could not time (seen for a context's first pass) would otherwise read nonsense.
    pass.gpuNs += std::min<std::uint64_t>(elapsed, wall);
    pass.wallNs += wall;
}

void resume(OpenPass& pass) {
    glBeginQuery(GL_TIME_ELAPSED, pass.query);
    pass.since = std::chrono::steady_clock::now();
}

}  // namespace

std::vector<PassProfile::Sum> PassProfile::sums() {
    Totals& t = totals();
    std::vector<Sum> out;
    {
        const std::lock_guard<std::mutex> lock(t.mutex);
        for (const auto& [kind, sum] : t.byKind) out.push_back(sum);
    }
    std::stable_sort(out.begin(), out.end(), [](const Sum& a, const Sum& b) { return a.wallNs > b.wallNs; });
    return out;
}

void PassProfile::reset() {
    Totals& t = totals();
    const std::lock_guard<std::mutex> lock(t.mutex);
    t.byKind.clear();
}

void PassScope::open(DeviceContext& context, const char* kind) {
    // Work queued before the scope is not its own.
    context.finish();
    OpenPass pass;
    pass.context = &context;
    if (!openPasses.empty()) {
        pause(openPasses.back());
        pass.path = openPasses.back().path + " / ";
    }
    pass.path += kind;
    glGenQueries(1, &pass.query);
    openPasses.push_back(std::move(pass));
    resume(openPasses.back());
    active_ = true;
}

void PassScope::close() {
    OpenPass pass = std::move(openPasses.back());
    openPasses.pop_back();
    pause(pass);
    glDeleteQueries(1, &pass.query);
    {
        Totals& t = totals();
        const std::lock_guard<std::mutex> lock(t.mutex);
        PassProfile::Sum& sum = t.byKind[pass.path];
        sum.kind = pass.path;
        sum.count += 1;
        sum.gpuNs += pass.gpuNs;
        sum.wallNs += pass.wallNs;
    }
    if (!openPasses.empty()) resume(openPasses.back());
}

}  // namespace Platform::Gpu
