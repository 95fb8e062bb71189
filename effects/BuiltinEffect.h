#pragma once
// The shape every built-in effect class shares: instances made from the registry's prototype, and the
// class's GPU resources made once on that prototype and shared by every instance.
//
// How an effect class uses it (effects/ColorFilter.h):
//
//     #include "effect/EffectItemNumber.h"
//     #include "effects/BuiltinEffect.h"
//
//     namespace Effect {
//     class ColorFilter : public BuiltinEffect<ColorFilter> {
//     public:
//         // The registry key and the type name the catalogue registers the class under.
//         static constexpr wchar_t registryName[] = L"色調補正";
//         static constexpr char typeName[] = "class Effect::ColorFilter";
//
//         // Optional: only classes with shaders. Made once per class, on the prototype.
//         struct CommonResource {
//             // shader-state bases, one pixel shader per pass, constant buffer and staging area
//         };
//         static std::shared_ptr<CommonResource> makeCommonResource();  // with CommonResource only
//
//         ColorFilter() { declare(kFilter, kVideo, kVideo, L"色調整", true); }
//
//         // Items in declaration order: this is the order of project, preset and default files.
//         EffectItemNumber brightness{items, L"明るさ", 100, 0, 200, 0.1};
//         EffectItemNumber contrast{items, L"コントラスト", 100, 0, 200, 0.1};
//     };
//     }  // namespace Effect
//
// The constructor takes no arguments (newInstance default-constructs the class); a class whose source
// file would hold only the constructor keeps it in the header. Instances of one class are recognised by
// the very same name pointer: registryName is an array, so every translation unit sees the one object
// (a pointer member would let each unit keep a copy of its literal). Render code reaches the shared
// resources with commonResource(), which is null on an instance that was made without shareResource
// (tests making bare instances).
//
// A class that needs another base (an anchor base, the output drawing base) names it as the second
// argument: `class BasicMove : public BuiltinEffect<BasicMove, MoveXYAnchorEffect>`. That base must derive
// from EffectBase and be default-constructible.

#include <concepts>
#include <memory>
#include <type_traits>

#include "effect/EffectBase.h"

namespace Effect {

namespace BuiltinDetail {
template <class T>
concept HasCommonResource = requires {
    typename T::CommonResource;
};
}  // namespace BuiltinDetail

template <class Derived, class Base = EffectBase>
class BuiltinEffect : public Base {
    static_assert(std::is_base_of_v<EffectBase, Base>, "a built-in effect derives from Effect::EffectBase");

public:
    std::shared_ptr<EffectBase> newInstance() const override { return std::make_shared<Derived>(); }

    // Registry, once per class on the prototype: makes the class's CommonResource. A failure (a shader
    // that cannot be made) throws, and the registry reports the class as not registered.
    void createResource() override {
        if constexpr (BuiltinDetail::HasCommonResource<Derived>) {
            shared = Derived::makeCommonResource();
        }
    }

    // Registry, on every instance made from the prototype: takes the prototype's CommonResource. Another
    // class's prototype leaves the instance as it is.
    void shareResource(const EffectBase& prototype) override {
        if constexpr (BuiltinDetail::HasCommonResource<Derived>) {
            if (auto* same = dynamic_cast<const Derived*>(&prototype)) shared = same->shared;
        }
    }

protected:
    BuiltinEffect() = default;

    // Sets the declaration constants in one place, the name from Derived::registryName (the constructor
    // calls it; the order among the items does not matter, they are data members and already appended).
    void declare(std::uint8_t effectKind, std::uint8_t effectMedia, std::uint8_t effectSubMedia,
                 const wchar_t* category, bool usableInFilterObject) {
        this->name = Derived::registryName;
        this->kind = effectKind;
        this->media = effectMedia;
        this->subMedia = effectSubMedia;
        this->menuGroup = category;
        this->filterObjectUsable = usableInFilterObject ? 1 : 0;
    }

    // The class's shared GPU resources; null before createResource / shareResource. A template so that
    // the resource type is looked up where it is called, when the derived class is complete.
    template <typename D = Derived>
    typename D::CommonResource* commonResource() const {
        return static_cast<typename D::CommonResource*>(shared.get());
    }

private:
    // Type-erased so the helper can hold it before Derived is complete; the deleter of the real type is
    // kept by shared_ptr.
    std::shared_ptr<void> shared;
};

}  // namespace Effect
