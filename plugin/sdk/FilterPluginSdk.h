/* The records of filter plug-ins (.mbf2 files exporting GetFilterPluginTable, or tables a common plug-in
 * hands to register_filter_plugin). Same conventions as PluginSdk.h.
 *
 * The host copies FILTER_PLUGIN_TABLE and reads the item array once, when the plug-in registers; what the
 * table points to (texts, items, lists) must stay valid while the plug-in is loaded. Before every
 * processing call the host writes each item's current value at the item's `value` field; pointers it
 * writes there are the host's and stay valid until the next call of the same effect instance. Read item
 * values only inside a call. */
#ifndef MOBRIX_FILTER_PLUGIN_SDK_H
#define MOBRIX_FILTER_PLUGIN_SDK_H

#include "PluginSdk.h"

#ifdef __cplusplus
extern "C" {
#endif

/* FILTER_PLUGIN_TABLE.flag */
#define FILTER_PLUGIN_FLAG_VIDEO 1u
#define FILTER_PLUGIN_FLAG_AUDIO 2u
#define FILTER_PLUGIN_FLAG_INPUT 4u         /* an object of its own instead of a filter */
#define FILTER_PLUGIN_FLAG_FILTER_OBJECT 8u /* a filter that may also be a filter object */

/* Every item starts with its type text ("track", "check", "color", "select", "text", "string", "file",
 * "folder", "data", "group", "button"; compared exactly) and its name. */
typedef struct FILTER_ITEM_TRACK {
    const char16_t* type; /* u"track" */
    const char16_t* name;
    double value; /* the value at the processed time */
    double min;
    double max;
    double step;
} FILTER_ITEM_TRACK;

typedef struct FILTER_ITEM_CHECK {
    const char16_t* type; /* u"check" */
    const char16_t* name;
    bool value;
} FILTER_ITEM_CHECK;

typedef struct FILTER_ITEM_COLOR {
    const char16_t* type; /* u"color" */
    const char16_t* name;
    uint32_t value; /* 0x00RRGGBB */
} FILTER_ITEM_COLOR;

typedef struct FILTER_ITEM_SELECT_ITEM {
    const char16_t* name; /* null ends the list */
    int32_t value;
} FILTER_ITEM_SELECT_ITEM;

typedef struct FILTER_ITEM_SELECT {
    const char16_t* type; /* u"select" */
    const char16_t* name;
    int32_t value;
    FILTER_ITEM_SELECT_ITEM* list;
} FILTER_ITEM_SELECT;

/* u"text" (several lines), u"string" (one line) and u"folder" (a folder path). */
typedef struct FILTER_ITEM_TEXT {
    const char16_t* type;
    const char16_t* name;
    const char16_t* value;
} FILTER_ITEM_TEXT;

typedef struct FILTER_ITEM_FILE {
    const char16_t* type; /* u"file" */
    const char16_t* name;
    const char16_t* value;
    /* Pairs of a display text and patterns ("*.ext;*.ext"), each zero-terminated, ended by an empty text. */
    const char16_t* filter;
} FILTER_ITEM_FILE;

typedef struct FILTER_ITEM_DATA {
    const char16_t* type; /* u"data" */
    const char16_t* name;
    void* value;  /* size bytes, at most 1024 */
    int32_t size; /* read once, at registration */
} FILTER_ITEM_DATA;

typedef struct FILTER_ITEM_GROUP {
    const char16_t* type; /* u"group" */
    const char16_t* name;
    bool open; /* false: the rows below start folded */
} FILTER_ITEM_GROUP;

typedef struct FILTER_ITEM_BUTTON {
    const char16_t* type; /* u"button" */
    const char16_t* name;
    /* On the main thread in an edit section, with the item values of the focused object's instance. */
    void (*callback)(EDIT_SECTION* edit);
} FILTER_ITEM_BUTTON;

typedef struct SCENE_INFO {
    int32_t width;
    int32_t height;
    int32_t rate;
    int32_t scale;
    int32_t sample_rate;
} SCENE_INFO;

typedef struct OBJECT_INFO {
    int64_t id;           /* the processed object */
    int32_t frame;        /* from 0 on the object's first frame */
    int32_t frame_num;    /* frames of the object */
    double time;          /* seconds from the object's start */
    double time_total;    /* seconds of the object */
    int32_t width;        /* of the current image, 0 without one */
    int32_t height;       /* of the current image, 0 without one */
    int64_t sample_index; /* audio: where the block starts in the object's samples */
    int64_t sample_num;   /* audio: samples of the object */
    int32_t sample_count; /* audio: samples per channel of the block */
    int32_t channel_num;  /* audio: channels of the block */
    int64_t effect_id;    /* the effect instance */
    int32_t flag;
} OBJECT_INFO;

/* A host texture, valid only inside the call that returned it, on that thread, with the host's OpenGL
 * context current. Whatever GL state the plug-in changes is allowed: the host binds everything again
 * before it draws next. The image's and the frame buffer's textures have a record each, so both may be
 * held at once. */
typedef struct TEXTURE_INFO {
    uint32_t name;            /* the GL texture name */
    uint32_t target;          /* GL_TEXTURE_2D or GL_TEXTURE_2D_MULTISAMPLE */
    uint32_t internal_format; /* e.g. GL_RGBA16F */
    int32_t width;
    int32_t height;
    int32_t samples; /* 1 unless multisampled */
} TEXTURE_INFO;

/* The host hands every call on a thread the same FILTER_PROC_VIDEO or FILTER_PROC_AUDIO, with the same
 * SCENE_INFO and OBJECT_INFO: a plug-in may keep the pointers. Outside a call the functions do nothing, and
 * the summaries hold what the last call saw. */
typedef struct FILTER_PROC_VIDEO {
    SCENE_INFO* scene;
    OBJECT_INFO* object;
    /* The current image as 8-bit RGBA, rows of width * 4 bytes from the top; nothing without an image. */
    void (*get_image_data)(void* buffer);
    /* Makes the image width x height when it has another size (or there is none); a non-null buffer of
     * the same layout is then drawn into it. A size <= 0 or above 16384 a side is refused. */
    void (*set_image_data)(const void* buffer, int32_t width, int32_t height);
    /* The texture of the current image, and of the frame buffer (null without a current image), or null.
     * Asking for either, null or not, lets the plug-in use the host's GL context until the call returns. */
    const TEXTURE_INFO* (*get_image_texture2d)(void);
    const TEXTURE_INFO* (*get_framebuffer_texture2d)(void);
} FILTER_PROC_VIDEO;

typedef struct FILTER_PROC_AUDIO {
    SCENE_INFO* scene;
    OBJECT_INFO* object;
    /* sample_count floats of the channel (0 the first, any other the second or only one). */
    void (*get_sample_data)(float* buffer, int32_t channel);
    void (*set_sample_data)(const float* buffer, int32_t channel);
} FILTER_PROC_AUDIO;

typedef struct FILTER_PLUGIN_TABLE {
    uint32_t flag;
    const char16_t* name;        /* the effect's key */
    const char16_t* label;       /* the menu label, or null for the default */
    const char16_t* information; /* for the information list and fault reports */
    void** items;                /* item pointers ended by a null pointer; null: no items */
    bool (*func_proc_video)(FILTER_PROC_VIDEO* video);
    bool (*func_proc_audio)(FILTER_PROC_AUDIO* audio);
} FILTER_PLUGIN_TABLE;

MOBRIX_SDK_ASSERT(sizeof(FILTER_PLUGIN_TABLE) == 56, "FILTER_PLUGIN_TABLE size");
MOBRIX_SDK_ASSERT(offsetof(FILTER_PLUGIN_TABLE, name) == 8, "FILTER_PLUGIN_TABLE.name");
MOBRIX_SDK_ASSERT(offsetof(FILTER_PLUGIN_TABLE, label) == 16, "FILTER_PLUGIN_TABLE.label");
MOBRIX_SDK_ASSERT(offsetof(FILTER_PLUGIN_TABLE, items) == 32, "FILTER_PLUGIN_TABLE.items");
MOBRIX_SDK_ASSERT(offsetof(FILTER_PLUGIN_TABLE, func_proc_audio) == 48, "FILTER_PLUGIN_TABLE.func_proc_audio");
MOBRIX_SDK_ASSERT(offsetof(FILTER_ITEM_TRACK, value) == 16, "FILTER_ITEM_TRACK.value");
MOBRIX_SDK_ASSERT(offsetof(FILTER_ITEM_TRACK, step) == 40, "FILTER_ITEM_TRACK.step");
MOBRIX_SDK_ASSERT(offsetof(FILTER_ITEM_SELECT, list) == 24, "FILTER_ITEM_SELECT.list");
MOBRIX_SDK_ASSERT(sizeof(FILTER_ITEM_SELECT_ITEM) == 16, "FILTER_ITEM_SELECT_ITEM size");
MOBRIX_SDK_ASSERT(offsetof(FILTER_ITEM_FILE, filter) == 24, "FILTER_ITEM_FILE.filter");
MOBRIX_SDK_ASSERT(offsetof(FILTER_ITEM_DATA, size) == 24, "FILTER_ITEM_DATA.size");
MOBRIX_SDK_ASSERT(offsetof(FILTER_ITEM_BUTTON, callback) == 16, "FILTER_ITEM_BUTTON.callback");
MOBRIX_SDK_ASSERT(sizeof(SCENE_INFO) == 20, "SCENE_INFO size");
MOBRIX_SDK_ASSERT(offsetof(OBJECT_INFO, time) == 16, "OBJECT_INFO.time");
MOBRIX_SDK_ASSERT(offsetof(OBJECT_INFO, sample_index) == 40, "OBJECT_INFO.sample_index");
MOBRIX_SDK_ASSERT(offsetof(OBJECT_INFO, channel_num) == 60, "OBJECT_INFO.channel_num");
MOBRIX_SDK_ASSERT(offsetof(OBJECT_INFO, flag) == 72, "OBJECT_INFO.flag (76 bytes used)");
MOBRIX_SDK_ASSERT(sizeof(TEXTURE_INFO) == 24, "TEXTURE_INFO size");
MOBRIX_SDK_ASSERT(sizeof(FILTER_PROC_VIDEO) == 48, "FILTER_PROC_VIDEO size");
MOBRIX_SDK_ASSERT(sizeof(FILTER_PROC_AUDIO) == 32, "FILTER_PROC_AUDIO size");

/* A filter plug-in file's table, read once when it loads. */
MOBRIX_PLUGIN_EXPORT FILTER_PLUGIN_TABLE* GetFilterPluginTable(void);

#ifdef __cplusplus
}
#endif

#endif
