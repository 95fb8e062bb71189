/*
 * Looks up the shared text formats, builds layouts from them and measures the layouts, so a caller
 * goes from a style font to a format, then to a layout, then to a size.
 */
#include "window/control/ControlText.h"

#include <cmath>

#include "media/resource/ResourceService.h"
#include "system/Exception.h"

namespace Control {

namespace Text = Platform::Text;

std::shared_ptr<const Text::TextFormat> styleTextFormat(StyleFont font) {
    Resource::ResourceService* resources = Resource::ResourceService::instance();
    if (!resources)
        throw System::Exception::fromMessage("Control::styleTextFormat", "the resource container does not exist.",
                                             nullptr);
    return resources->textFormats[static_cast<std::size_t>(font)].get();
}

std::shared_ptr<Text::TextLayout> makeTextLayout(const std::shared_ptr<const Text::TextFormat>& format,
                                                 const std::wstring& text) {
    return Resource::TextLayout::create(format, text.c_str(), text.size());
}

TextSize textSize(const Text::TextLayout& layout) {
    // Trailing spaces count towards the width, so a label ending in blanks is centred with them;
    // 40.2 by 15.0 gives 41 by 15.
    const Text::TextMetrics& m = layout.metrics();
    return {static_cast<std::int32_t>(std::ceil(m.widthIncludingTrailingWhitespace)),
            static_cast<std::int32_t>(std::ceil(m.height))};
}

}  // namespace Control
