/* The records of output plug-ins (.mbo2 files exporting GetOutputPluginTable, or tables a common plug-in
 * hands to register_output_plugin). Same conventions as PluginSdk.h.
 *
 * func_output runs one export on the host's export thread and pulls frames and samples through the
 * OUTPUT_INFO callbacks, which are valid only while it runs (a call after it returned, or from a thread of
 * the plug-in's own after that, gets null, 0 samples, or "cancelled"). Returning false fails the export
 * unless a cancel was asked. The pointers the callbacks return stay valid until the next call of the same
 * callback or the end of the run.
 *
 * Limits: audio positions are 32-bit sample numbers; audio_samples holds at most 2^31 - 1 (about 12 hours
 * at 48 kHz) and a longer range is cut there. */
#ifndef MOBRIX_OUTPUT_PLUGIN_SDK_H
#define MOBRIX_OUTPUT_PLUGIN_SDK_H

#include "PluginSdk.h"

#ifdef __cplusplus
extern "C" {
#endif

/* OUTPUT_PLUGIN_TABLE.flag; 0 counts as video and audio. */
#define OUTPUT_PLUGIN_FLAG_VIDEO 1
#define OUTPUT_PLUGIN_FLAG_AUDIO 2
#define OUTPUT_PLUGIN_FLAG_IMAGE 4 /* the current frame only */

/* OUTPUT_INFO.flag */
#define OUTPUT_INFO_FLAG_VIDEO 1
#define OUTPUT_INFO_FLAG_AUDIO 2

typedef struct OUTPUT_INFO {
    int32_t flag;
    int32_t width;
    int32_t height;
    int32_t rate;
    int32_t scale;
    int32_t frame_count;
    int32_t audio_rate;
    int32_t audio_channels;
    int32_t audio_samples;
    const char16_t* save_file;
    /* One frame, counted from the range's first (0); a number before the scene's first frame or after
     * its last gives that frame. Format 0 a 24-bit bottom-up BGR bitmap, or the codes "YUY2",
     * "PA64", "HF64", "YC48" (four characters as a little-endian number), rows padded to 4 bytes with zeros. Any
     * other code gets a zeroed block of 8 bytes a pixel. */
    void* (*func_get_video)(int32_t frame, uint32_t format);
    /* length samples from sample start of the range, interleaved stereo: format 1 16-bit integers, 3
     * 32-bit floats; *samples_read tells how many came (fewer at the end of the scene's last frame; none
     * when info->flag has no sound). One request gives at most 2^30 - 16 samples in format 1 and 2^29 - 8 in
     * format 3 (a block of less than 4 GiB): ask again for the rest. */
    void* (*func_get_audio)(int32_t start, int32_t length, int32_t* samples_read, uint32_t format);
    bool (*func_is_cancelled)(void);
    void (*func_set_progress)(int32_t done, int32_t total);
    void (*func_set_preload)(int32_t video_count, int32_t audio_count);
} OUTPUT_INFO;

typedef struct OUTPUT_PLUGIN_TABLE {
    int32_t flag;
    const char16_t* name;
    const char16_t* filter; /* pairs of a display text and patterns, each zero-terminated, then an empty text */
    const char16_t* information;
    bool (*func_output)(OUTPUT_INFO* info);
    /* window: the save dialog's X11 window id (0 without one); module: the plug-in's loader handle. */
    bool (*func_config)(WINDOW_HANDLE window, MODULE_INSTANCE module);
    const char16_t* (*func_get_config_text)(void);
} OUTPUT_PLUGIN_TABLE;

MOBRIX_SDK_ASSERT(sizeof(OUTPUT_INFO) == 88, "OUTPUT_INFO size");
MOBRIX_SDK_ASSERT(offsetof(OUTPUT_INFO, save_file) == 40, "OUTPUT_INFO.save_file");
MOBRIX_SDK_ASSERT(offsetof(OUTPUT_INFO, func_set_preload) == 80, "OUTPUT_INFO.func_set_preload");
MOBRIX_SDK_ASSERT(sizeof(OUTPUT_PLUGIN_TABLE) == 56, "OUTPUT_PLUGIN_TABLE size");
MOBRIX_SDK_ASSERT(offsetof(OUTPUT_PLUGIN_TABLE, func_output) == 32, "OUTPUT_PLUGIN_TABLE.func_output");
MOBRIX_SDK_ASSERT(offsetof(OUTPUT_PLUGIN_TABLE, func_get_config_text) == 48,
                  "OUTPUT_PLUGIN_TABLE.func_get_config_text");

/* An output plug-in file's table, read once when it loads. */
MOBRIX_PLUGIN_EXPORT OUTPUT_PLUGIN_TABLE* GetOutputPluginTable(void);

#ifdef __cplusplus
}
#endif

#endif
