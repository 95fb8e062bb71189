/* The records of input plug-ins (.mbi2 files exporting GetInputPluginTable, or tables a common plug-in
 * hands to register_input_plugin). Same conventions as PluginSdk.h. The host copies the table once; the
 * texts it points to are copied too.
 *
 * Limits: the host refuses a file whose values it cannot read safely (a side <= 0 or above 16384, more than
 * 2^27 pixels, a negative frame or sample count, a rate or scale of 0, an audio rate of 0 or above 768000,
 * no channels or more than 8, a bit count that is not 8, 16, ... 64), as it refuses a layout it does not
 * take. Audio positions reach func_read_audio as 32-bit sample numbers: past 2^31 - 1 samples (about 12
 * hours at 48 kHz) a block is silent. */
#ifndef MOBRIX_INPUT_PLUGIN_SDK_H
#define MOBRIX_INPUT_PLUGIN_SDK_H

#include "PluginSdk.h"

#ifdef __cplusplus
extern "C" {
#endif

/* INPUT_PLUGIN_TABLE.flag */
#define INPUT_PLUGIN_FLAG_VIDEO 1u
#define INPUT_PLUGIN_FLAG_AUDIO 2u
#define INPUT_PLUGIN_FLAG_CONCURRENT 16u /* may be called from several threads at once: no host lock */
#define INPUT_PLUGIN_FLAG_MULTI_TRACK 32u

/* INPUT_INFO.flag */
#define INPUT_INFO_FLAG_VIDEO 1u
#define INPUT_INFO_FLAG_AUDIO 2u
#define INPUT_INFO_FLAG_TIME_TO_FRAME 16u

typedef void* INPUT_HANDLE;

/* The frame layout: uncompressed 24 or 32 bits (bottom-up rows), or the four-character codes YUY2, PA64,
 * HF64 and YC48 (top-down rows); every row padded to a multiple of 4 bytes. */
typedef struct MOBRIX_BITMAPINFOHEADER {
    uint32_t biSize;
    int32_t biWidth;
    int32_t biHeight;
    uint16_t biPlanes;
    uint16_t biBitCount;
    uint32_t biCompression;
    uint32_t biSizeImage;
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;
    uint32_t biClrImportant;
} MOBRIX_BITMAPINFOHEADER;

/* Interleaved samples, tag 1 (integer) or tag 3 (float). The host converts tag 1 with 16 or 24 bits and tag 3
 * with 32 bits, one or two channels; a file with other samples opens, but its sound is empty. */
#pragma pack(push, 1)
typedef struct MOBRIX_WAVEFORMATEX {
    uint16_t wFormatTag;
    uint16_t nChannels;
    uint32_t nSamplesPerSec;
    uint32_t nAvgBytesPerSec;
    uint16_t nBlockAlign;
    uint16_t wBitsPerSample;
    uint16_t cbSize;
} MOBRIX_WAVEFORMATEX;
#pragma pack(pop)

/* The short names, for code written against them, only on request: they clash with other headers. */
#ifdef MOBRIX_SDK_SHORT_NAMES
typedef MOBRIX_BITMAPINFOHEADER BITMAPINFOHEADER;
typedef MOBRIX_WAVEFORMATEX WAVEFORMATEX;
#endif

typedef struct INPUT_INFO {
    uint32_t flag;
    uint32_t rate;
    uint32_t scale;
    int32_t frame_count;
    MOBRIX_BITMAPINFOHEADER* video_format;
    int32_t reserved_video;
    int32_t audio_sample_count;
    MOBRIX_WAVEFORMATEX* audio_format;
    int32_t reserved_audio;
} INPUT_INFO;

typedef struct INPUT_PLUGIN_TABLE {
    uint32_t flag;
    const char16_t* name;
    const char16_t* filter; /* pairs of a display text and patterns, each zero-terminated, then an empty text */
    const char16_t* information;
    INPUT_HANDLE (*func_open)(const char16_t* file);
    bool (*func_close)(INPUT_HANDLE handle);
    bool (*func_info_get)(INPUT_HANDLE handle, INPUT_INFO* info);
    int32_t (*func_read_video)(INPUT_HANDLE handle, int32_t frame, void* buffer);
    int32_t (*func_read_audio)(INPUT_HANDLE handle, int32_t start, int32_t length, void* buffer);
    /* window: the X11 window id of the parent (0 without one); module: the plug-in's own loader handle. */
    bool (*func_config)(WINDOW_HANDLE window, MODULE_INSTANCE module);
    int32_t (*func_set_track)(INPUT_HANDLE handle, int32_t type, int32_t index);
    int32_t (*func_time_to_frame)(INPUT_HANDLE handle, double time);
} INPUT_PLUGIN_TABLE;

MOBRIX_SDK_ASSERT(sizeof(MOBRIX_BITMAPINFOHEADER) == 40, "MOBRIX_BITMAPINFOHEADER size");
MOBRIX_SDK_ASSERT(sizeof(MOBRIX_WAVEFORMATEX) == 18, "MOBRIX_WAVEFORMATEX size");
MOBRIX_SDK_ASSERT(sizeof(INPUT_INFO) == 48, "INPUT_INFO size");
MOBRIX_SDK_ASSERT(offsetof(INPUT_INFO, video_format) == 16, "INPUT_INFO.video_format");
MOBRIX_SDK_ASSERT(offsetof(INPUT_INFO, audio_sample_count) == 28, "INPUT_INFO.audio_sample_count");
MOBRIX_SDK_ASSERT(offsetof(INPUT_INFO, audio_format) == 32, "INPUT_INFO.audio_format");
MOBRIX_SDK_ASSERT(sizeof(INPUT_PLUGIN_TABLE) == 96, "INPUT_PLUGIN_TABLE size");
MOBRIX_SDK_ASSERT(offsetof(INPUT_PLUGIN_TABLE, func_open) == 32, "INPUT_PLUGIN_TABLE.func_open");
MOBRIX_SDK_ASSERT(offsetof(INPUT_PLUGIN_TABLE, func_config) == 72, "INPUT_PLUGIN_TABLE.func_config");
MOBRIX_SDK_ASSERT(offsetof(INPUT_PLUGIN_TABLE, func_time_to_frame) == 88, "INPUT_PLUGIN_TABLE.func_time_to_frame");

/* An input plug-in file's table, read once when it loads. */
MOBRIX_PLUGIN_EXPORT INPUT_PLUGIN_TABLE* GetInputPluginTable(void);

#ifdef __cplusplus
}
#endif

#endif
