#include "effects/ObjectComposite.h"

namespace Effect {

ObjectComposite::ObjectComposite() {
    declare(L"画像合成(オブジェクト)", kInput, kVideo, kVideo, L"オブジェクト制御", false);
}

}  // namespace Effect
