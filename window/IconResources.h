#pragma once
// The program's PNG resources: the icon pictures of data/icons (32 x 32 RGBA), embedded at build time and
// named by their resource numbers ("136" ...). install hands them to the image service, which the
// windows' bitmap sets decode them through.

#include <cstddef>

#include "media/ImageService.h"

namespace Window::IconResources {

extern const Media::ImageService::Resource entries[];
extern const std::size_t entryCount;

inline void install(Media::ImageService& images) { images.setResources(entries, entryCount); }

}  // namespace Window::IconResources
