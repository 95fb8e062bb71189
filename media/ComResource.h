#pragma once
// Media::ComResource<T>: a shared GPU or drawing object made on first use by a stored generator. The state
// lists, the shared brushes, stroke styles, text formats and geometries are held this way: nothing is
// created until some code asks, and a creation that fails leaves the holder empty, so the next use tries
// again.
//
// The place named by the "resource generator not set." error is the holder's Direct3D-era name
// (ComResourceName below); other families specialise it beside their object type.
// Not thread-safe: first uses of one holder must not race (its users all run on the render thread).

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

#include "platform/gpu/Resources.h"
#include "system/Exception.h"

namespace Media {

template <typename T>
struct ComResourceName {
    static std::string place() { return std::string("Media::ComResource<") + typeid(T).name() + ">::createResource"; }
};
template <>
struct ComResourceName<Platform::Gpu::BlendState> {
    static std::string place() { return "Media::ComResource<struct ID3D11BlendState>::createResource"; }
};
template <>
struct ComResourceName<Platform::Gpu::SamplerState> {
    static std::string place() { return "Media::ComResource<struct ID3D11SamplerState>::createResource"; }
};
template <>
struct ComResourceName<Platform::Gpu::RasterizerState> {
    static std::string place() { return "Media::ComResource<struct ID3D11RasterizerState>::createResource"; }
};

template <typename T>
class ComResource {
public:
    using Generator = std::function<void(std::shared_ptr<T>*)>;

    ComResource() = default;
    explicit ComResource(Generator generator) : generator(std::move(generator)) {}
    ComResource(const ComResource&) = delete;
    ComResource& operator=(const ComResource&) = delete;

    // The object, made by a copy of the generator when there is none yet. A generator that throws leaves
    // the holder empty.
    const std::shared_ptr<T>& createResource() {
        if (!resource) {
            if (!generator) {
                throw System::Exception::fromMessage(ComResourceName<T>::place().c_str(), "resource generator not set.",
                                                     nullptr);
            }
            Generator make = generator;
            make(&resource);
        }
        return resource;
    }

    void release() { resource.reset(); }

    std::shared_ptr<T> resource;
    Generator generator;
};

}  // namespace Media
