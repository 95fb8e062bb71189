/* The records shared with native plug-ins: plain 64-bit layouts with fixed offsets (checked below), the C
 * calling convention, one-byte bool, and texts as zero-terminated UTF-16 (char16_t) except where a field
 * says UTF-8. The host owns every record it hands out; a text it hands out stays valid as long as the
 * field's comment says. Usable from C11 and C++20.
 *
 * A window handle is the X11 window id (0 where there is none: offscreen, Wayland). A module instance is
 * the plug-in's own loader handle (what dlopen returned for it).
 *
 * The exports a plug-in defines are declared at the end (MOBRIX_PLUGIN_EXPORT); the README's "Writing
 * plug-ins" says how to build one against these headers alone. */
#ifndef MOBRIX_PLUGIN_SDK_H
#define MOBRIX_PLUGIN_SDK_H

#ifdef __cplusplus
#include <cstddef>
#include <cstdint>
#define MOBRIX_SDK_ASSERT(condition, text) static_assert(condition, text)
extern "C" {
#else
#include <assert.h>
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <uchar.h>
#define MOBRIX_SDK_ASSERT(condition, text) _Static_assert(condition, text)
#endif

/* The host version that InitializePlugin receives and the highest one RequiredVersion may ask for. */
#define MOBRIX_HOST_VERSION 2003800u

/* What a plug-in exports: C linkage and default visibility, also when the plug-in builds with
 * -fvisibility=hidden. The host looks the exports up by these names. */
#ifdef __cplusplus
#define MOBRIX_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))
#else
#define MOBRIX_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

typedef uintptr_t WINDOW_HANDLE;
typedef void* MODULE_INSTANCE;

/* ---- Initialisation records: every plug-in may export RequiredVersion, InitializeLogger,
 * InitializeConfig, InitializePlugin and UninitializePlugin. ---- */

typedef struct LOG_HANDLE {
    void (*log)(struct LOG_HANDLE* handle, const char16_t* message); /* a PLUGIN line */
    void (*info)(struct LOG_HANDLE* handle, const char16_t* message);
    void (*warn)(struct LOG_HANDLE* handle, const char16_t* message);
    void (*error)(struct LOG_HANDLE* handle, const char16_t* message);
    void (*verbose)(struct LOG_HANDLE* handle, const char16_t* message);
    unsigned char host_private[32]; /* do not touch */
} LOG_HANDLE;

typedef struct FONT_INFO {
    const char16_t* name; /* valid until the next get_font_info on the same handle */
    float size;
} FONT_INFO;

typedef struct CONFIG_HANDLE {
    const char16_t* app_data_path; /* the application data folder, ending in "/"; valid for the whole run */
    /* Translated texts stay valid for the whole run; without a translation the argument itself comes back. */
    const char16_t* (*translate)(struct CONFIG_HANDLE* handle, const char16_t* text);
    const char16_t* (*get_language_text)(struct CONFIG_HANDLE* handle, const char16_t* section, const char16_t* text);
    FONT_INFO* (*get_font_info)(struct CONFIG_HANDLE* handle, const char* key);
    int32_t (*get_color_code)(struct CONFIG_HANDLE* handle, const char* key);
    int32_t (*get_layout_size)(struct CONFIG_HANDLE* handle, const char* key);
    int32_t (*get_color_code_index)(struct CONFIG_HANDLE* handle, const char* key, int32_t index);
    unsigned char host_private[64]; /* do not touch */
    FONT_INFO font;                 /* what get_font_info returns the address of */
} CONFIG_HANDLE;

/* ---- Common plug-ins (.mbx2): GetCommonPluginTable (optional), RegisterPlugin (required). ---- */

typedef struct COMMON_PLUGIN_TABLE {
    const char16_t* name;        /* copied at once */
    const char16_t* information; /* copied at once */
} COMMON_PLUGIN_TABLE;

/* Records of the other plug-in kinds; their layouts belong to their own headers. */
struct INPUT_PLUGIN_TABLE;
struct OUTPUT_PLUGIN_TABLE;
struct FILTER_PLUGIN_TABLE;
struct SCRIPT_MODULE_TABLE;

typedef struct OBJECT_HANDLE_T* OBJECT_HANDLE; /* opaque; null means no object */

typedef struct EDIT_INFO {
    int32_t width;
    int32_t height;
    int32_t rate;
    int32_t scale;
    int32_t sample_rate;
    int32_t frame;
    int32_t layer;
    int32_t frame_max;
    int32_t layer_max;
    int32_t display_frame_start;
    int32_t display_layer_start;
    int32_t display_frame_num;
    int32_t display_layer_num;
    int32_t select_range_start;
    int32_t select_range_end;
    float grid_bpm;
    int32_t grid_beat;
    float grid_offset;
    int32_t scene_id;
} EDIT_INFO;

typedef struct OBJECT_LAYER_FRAME {
    int32_t layer;
    int32_t start;
    int32_t end;
} OBJECT_LAYER_FRAME;

typedef struct MEDIA_INFO {
    int32_t video_track_num;
    int32_t audio_track_num;
    double total_time;
    int32_t width;
    int32_t height;
} MEDIA_INFO;

struct EDIT_HANDLE;
struct PROJECT_FILE;

/* Valid only inside the callback that received it, on the main thread. Texts returned are the host's. */
typedef struct EDIT_SECTION {
    EDIT_INFO* info;
    OBJECT_HANDLE (*create_object_from_alias)(const char* alias, int32_t layer, int32_t frame, int32_t length);
    OBJECT_HANDLE (*find_object)(int32_t layer, int32_t frame);
    int32_t (*count_object_effect)(OBJECT_HANDLE object, const char16_t* effect);
    OBJECT_LAYER_FRAME (*get_object_layer_frame)(OBJECT_HANDLE object);
    const char* (*get_object_alias)(OBJECT_HANDLE object);
    const char* (*get_object_item_value)(OBJECT_HANDLE object, const char16_t* effect, const char16_t* item);
    bool (*set_object_item_value)(OBJECT_HANDLE object, const char16_t* effect, const char16_t* item,
                                  const char* value);
    bool (*move_object)(OBJECT_HANDLE object, int32_t layer, int32_t frame);
    void (*delete_object)(OBJECT_HANDLE object);
    OBJECT_HANDLE (*get_focus_object)(void);
    void (*set_focus_object)(OBJECT_HANDLE object);
    struct PROJECT_FILE* (*get_project_file)(struct EDIT_HANDLE* handle);
    OBJECT_HANDLE (*get_selected_object)(int32_t index);
    int32_t (*get_selected_object_num)(void);
    bool (*get_mouse_layer_frame)(int32_t* layer, int32_t* frame);
    bool (*pos_to_layer_frame)(int32_t x, int32_t y, int32_t* layer, int32_t* frame);
    bool (*is_support_media_file)(const char16_t* file, bool strict);
    bool (*get_media_info)(const char16_t* file, MEDIA_INFO* info, int32_t size);
    OBJECT_HANDLE (*create_object_from_media_file)(const char16_t* file, int32_t layer, int32_t frame, int32_t length);
    OBJECT_HANDLE (*create_object)(const char16_t* effect, int32_t layer, int32_t frame, int32_t length);
    void (*set_cursor_layer_frame)(int32_t layer, int32_t frame);
    void (*set_display_layer_frame)(int32_t layer, int32_t frame);
    void (*set_select_range)(int32_t start, int32_t end);
    void (*set_grid_bpm)(float bpm, int32_t beat, float offset);
    const char16_t* (*get_object_name)(OBJECT_HANDLE object);
    void (*set_object_name)(OBJECT_HANDLE object, const char16_t* name);
    const char16_t* (*get_layer_name)(int32_t layer);
    void (*set_layer_name)(int32_t layer, const char16_t* name);
    const char16_t* (*get_scene_name)(void);
    void (*set_scene_name)(const char16_t* name);
    void (*set_scene_size)(int32_t width, int32_t height);
    void (*set_scene_frame_rate)(int32_t rate, int32_t scale);
    void (*set_scene_sample_rate)(int32_t sample_rate);
} EDIT_SECTION;

/* The plug-in's own data in the project file; keys and values are UTF-8. */
typedef struct PROJECT_FILE {
    const char* (*get_param_string)(const char* key);
    void (*set_param_string)(const char* key, const char* value);
    bool (*get_param_binary)(const char* key, void* data, int32_t size);
    bool (*set_param_binary)(const char* key, const void* data, int32_t size);
    void (*clear_params)(void);
    const char16_t* (*get_project_file_path)(void);
} PROJECT_FILE;

typedef struct MODULE_INFO {
    int32_t type;
    const char16_t* name;
    const char16_t* information;
} MODULE_INFO;

typedef struct EDIT_HANDLE {
    bool (*call_edit_section)(void (*callback)(EDIT_SECTION* edit));
    bool (*call_edit_section_param)(void* param, void (*callback)(void* param, EDIT_SECTION* edit));
    void (*get_edit_info)(EDIT_INFO* info, int32_t size);
    void (*restart_host_app)(void);
    void (*enum_effect_name)(void* param,
                             void (*callback)(void* param, const char16_t* name, int32_t type, int32_t flag));
    void (*enum_module_info)(void* param, void (*callback)(void* param, MODULE_INFO* info));
    WINDOW_HANDLE (*get_host_app_window)(void);
    void* owner; /* host-private */
} EDIT_HANDLE;

typedef struct HOST_APP_TABLE {
    void (*set_plugin_information)(const char16_t* information);
    void (*register_input_plugin)(struct INPUT_PLUGIN_TABLE* table);
    void (*register_output_plugin)(struct OUTPUT_PLUGIN_TABLE* table);
    void (*register_filter_plugin)(struct FILTER_PLUGIN_TABLE* table);
    void (*register_script_module)(struct SCRIPT_MODULE_TABLE* table);
    /* Menu and handler names marked "kept" are stored as the pointer: keep them alive while loaded. */
    void (*register_import_menu)(const char16_t* name, void (*callback)(EDIT_SECTION* edit));
    void (*register_export_menu)(const char16_t* name, void (*callback)(EDIT_SECTION* edit));
    void (*register_window_client)(const char16_t* name, WINDOW_HANDLE window);
    EDIT_HANDLE* (*create_edit_handle)(void);
    void (*register_project_load_handler)(void (*func)(PROJECT_FILE* project));
    void (*register_project_save_handler)(void (*func)(PROJECT_FILE* project));
    void (*register_layer_menu)(const char16_t* name, void (*callback)(EDIT_SECTION* edit));
    void (*register_object_menu)(const char16_t* name, void (*callback)(EDIT_SECTION* edit));
    void (*register_config_menu)(const char16_t* name, void (*callback)(WINDOW_HANDLE window, MODULE_INSTANCE module));
    void (*register_edit_menu)(const char16_t* name, void (*callback)(EDIT_SECTION* edit));
    void (*register_clear_cache_handler)(void (*callback)(EDIT_SECTION* edit));
    void (*register_change_scene_handler)(void (*callback)(EDIT_SECTION* edit));
    void (*register_import_menu_param)(const char16_t* name, void* param, void (*callback)(void* param));
    void (*register_export_menu_param)(const char16_t* name, void* param, void (*callback)(void* param));
    void (*register_layer_menu_param)(const char16_t* name, void* param, void (*callback)(void* param));
    void (*register_object_menu_param)(const char16_t* name, void* param, void (*callback)(void* param));
    void (*register_edit_menu_param)(const char16_t* name, void* param, void (*callback)(void* param));
    void (*register_file_drop_handler)(const char16_t* name, const char16_t* filter,
                                       void (*callback)(EDIT_SECTION* edit, const char16_t* file));
    void (*register_file_drop_param_handler)(const char16_t* name, const char16_t* filter, void* param,
                                             void (*callback)(void* param, const char16_t* file));
} HOST_APP_TABLE;

/* ---- Layout checks ---- */
MOBRIX_SDK_ASSERT(sizeof(bool) == 1, "bool is one byte");
MOBRIX_SDK_ASSERT(sizeof(void*) == 8, "64-bit layouts");
MOBRIX_SDK_ASSERT(sizeof(char16_t) == 2, "UTF-16 units");
MOBRIX_SDK_ASSERT(sizeof(LOG_HANDLE) == 72, "LOG_HANDLE size");
MOBRIX_SDK_ASSERT(offsetof(LOG_HANDLE, verbose) == 32, "LOG_HANDLE.verbose");
MOBRIX_SDK_ASSERT(offsetof(LOG_HANDLE, host_private) == 40, "LOG_HANDLE private part");
MOBRIX_SDK_ASSERT(sizeof(FONT_INFO) == 16, "FONT_INFO size");
MOBRIX_SDK_ASSERT(offsetof(FONT_INFO, size) == 8, "FONT_INFO.size");
MOBRIX_SDK_ASSERT(sizeof(CONFIG_HANDLE) == 136, "CONFIG_HANDLE size");
MOBRIX_SDK_ASSERT(offsetof(CONFIG_HANDLE, translate) == 8, "CONFIG_HANDLE.translate");
MOBRIX_SDK_ASSERT(offsetof(CONFIG_HANDLE, get_color_code_index) == 48, "CONFIG_HANDLE.get_color_code_index");
MOBRIX_SDK_ASSERT(offsetof(CONFIG_HANDLE, font) == 120, "CONFIG_HANDLE.font");
MOBRIX_SDK_ASSERT(sizeof(COMMON_PLUGIN_TABLE) == 16, "COMMON_PLUGIN_TABLE size");
MOBRIX_SDK_ASSERT(sizeof(EDIT_INFO) == 76, "EDIT_INFO size");
MOBRIX_SDK_ASSERT(offsetof(EDIT_INFO, grid_bpm) == 60, "EDIT_INFO.grid_bpm");
MOBRIX_SDK_ASSERT(offsetof(EDIT_INFO, scene_id) == 72, "EDIT_INFO.scene_id");
MOBRIX_SDK_ASSERT(sizeof(OBJECT_LAYER_FRAME) == 12, "OBJECT_LAYER_FRAME size");
MOBRIX_SDK_ASSERT(sizeof(MEDIA_INFO) == 24, "MEDIA_INFO size");
MOBRIX_SDK_ASSERT(offsetof(MEDIA_INFO, total_time) == 8, "MEDIA_INFO.total_time");
MOBRIX_SDK_ASSERT(offsetof(MEDIA_INFO, height) == 20, "MEDIA_INFO.height");
MOBRIX_SDK_ASSERT(sizeof(EDIT_SECTION) == 272, "EDIT_SECTION size");
MOBRIX_SDK_ASSERT(offsetof(EDIT_SECTION, get_project_file) == 96, "EDIT_SECTION.get_project_file");
MOBRIX_SDK_ASSERT(offsetof(EDIT_SECTION, create_object) == 160, "EDIT_SECTION.create_object");
MOBRIX_SDK_ASSERT(offsetof(EDIT_SECTION, set_scene_sample_rate) == 264, "EDIT_SECTION.set_scene_sample_rate");
MOBRIX_SDK_ASSERT(sizeof(PROJECT_FILE) == 48, "PROJECT_FILE size");
MOBRIX_SDK_ASSERT(offsetof(PROJECT_FILE, get_project_file_path) == 40, "PROJECT_FILE.get_project_file_path");
MOBRIX_SDK_ASSERT(sizeof(MODULE_INFO) == 24, "MODULE_INFO size");
MOBRIX_SDK_ASSERT(offsetof(MODULE_INFO, name) == 8, "MODULE_INFO.name");
MOBRIX_SDK_ASSERT(sizeof(EDIT_HANDLE) == 64, "EDIT_HANDLE size");
MOBRIX_SDK_ASSERT(offsetof(EDIT_HANDLE, get_host_app_window) == 48, "EDIT_HANDLE.get_host_app_window");
MOBRIX_SDK_ASSERT(sizeof(HOST_APP_TABLE) == 192, "HOST_APP_TABLE size");
MOBRIX_SDK_ASSERT(offsetof(HOST_APP_TABLE, register_window_client) == 56, "HOST_APP_TABLE.register_window_client");
MOBRIX_SDK_ASSERT(offsetof(HOST_APP_TABLE, register_config_menu) == 104, "HOST_APP_TABLE.register_config_menu");
MOBRIX_SDK_ASSERT(offsetof(HOST_APP_TABLE, register_file_drop_param_handler) == 184,
                  "HOST_APP_TABLE.register_file_drop_param_handler");

/* ---- The exports (all optional but RegisterPlugin for a common plug-in) ---- */

/* The lowest host version the plug-in needs; a plug-in asking for more than MOBRIX_HOST_VERSION is not
 * loaded. */
MOBRIX_PLUGIN_EXPORT uint32_t RequiredVersion(void);
/* The plug-in's log handle, valid while it is loaded. */
MOBRIX_PLUGIN_EXPORT void InitializeLogger(LOG_HANDLE* logger);
/* The plug-in's configuration handle, valid while it is loaded. */
MOBRIX_PLUGIN_EXPORT void InitializeConfig(CONFIG_HANDLE* config);
/* Called with MOBRIX_HOST_VERSION after the two above; false: the plug-in is not loaded. */
MOBRIX_PLUGIN_EXPORT bool InitializePlugin(uint32_t version);
/* Called once before the plug-in is unloaded. */
MOBRIX_PLUGIN_EXPORT void UninitializePlugin(void);
/* A common plug-in's name and information, read before RegisterPlugin. */
MOBRIX_PLUGIN_EXPORT COMMON_PLUGIN_TABLE* GetCommonPluginTable(void);
/* A common plug-in registers its menus, handlers, windows and tables here; the table's functions refuse
 * once it returned. */
MOBRIX_PLUGIN_EXPORT void RegisterPlugin(HOST_APP_TABLE* host);

#ifdef __cplusplus
}
#endif

#endif
