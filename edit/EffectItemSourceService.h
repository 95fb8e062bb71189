#pragma once
// Edit::EffectItemSourceService: the lists that the program's choice and source items read
// (Effect::EffectItemSources): the scenes of the project, the built-in figures, and the YUV format names,
// fonts and media file types of the services beside and above the edit model. While it lives, its
// sources are the installed ones; at release the defaults come back.
//
// Scenes are looked up in the project a project file is being read into or written from (SceneScope), else
// in the edit service's project, else nowhere. Every list is read at each use, so the order in which the
// services are made does not matter (the font list of the font select items follows changes of the
// families, Effect::EffectItemFontSelect::getFontList).
//
// Seams: the program hands over the YUV names of the colour tables (App::installItemSources); the font registry, the
// shared render resources and the media input service hand their lists over with the setters below when they are made,
// and clear them (an empty function) at release. Until then: no fonts, the eight built-in figures, no media file types.
//
// Created by the entry function before the effect registry (the built-in effects take their figure list
// when they are made). Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "effect/EffectItemSelect.h"

namespace Edit {

class Project;

class EffectItemSourceService {
public:
    using SharedList = Effect::EffectItemSelect::SharedList;

    EffectItemSourceService();
    ~EffectItemSourceService();
    EffectItemSourceService(const EffectItemSourceService&) = delete;
    EffectItemSourceService& operator=(const EffectItemSourceService&) = delete;

    // The built-in figures in their order (values 0 to 7), the figure list until the render resources
    // give theirs.
    static std::shared_ptr<const SharedList> builtinFigureList();

    // The font families in their menu order (font registry).
    void setFontFamilies(std::function<std::vector<std::wstring>()> families);
    // The installed family that new text objects start in when the settings' "DefaultFamily" is not
    // installed (font registry; empty answers fall back to the settings' name).
    void setDefaultFontFamily(std::function<std::wstring()> family);
    // The built-in figures and the figure files (shared render resources). The list must keep its values
    // for the whole run: items hold on to the list they were made with.
    void setFigureList(std::function<std::shared_ptr<const SharedList>()> figures);
    // The names of the YUV formats in table order (the colour tables of the GPU service, which sits beside
    // the edit model: the program hands them over).
    void setYuvFormatNames(std::function<std::vector<std::wstring>()> names);
    // The file filter of media file items: the image, then the video extensions (media input service).
    void setMediaFileFilter(std::function<std::wstring()> filter);

    // While it lives, scenes are looked up in that project: the project file reads into a staging project
    // and may write any project, so the edit service's project is not the one whose scenes the items name.
    // Scopes nest; each thread has its own.
    class SceneScope {
    public:
        explicit SceneScope(const Project& project);
        ~SceneScope();
        SceneScope(const SceneScope&) = delete;
        SceneScope& operator=(const SceneScope&) = delete;

    private:
        const Project* previous_;
    };

private:
    class Sources;
    std::shared_ptr<Sources> sources_;
};

}  // namespace Edit
