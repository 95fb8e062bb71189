/* The record layouts a script module (.mod2) and the host share. Plain C, so that modules written in C
 * include it as it stands; texts of names and information are UTF-16, argument and result texts UTF-8. */
#ifndef MOBRIX_SCRIPT_MODULE_ABI_H
#define MOBRIX_SCRIPT_MODULE_ABI_H

#ifdef __cplusplus
#include <cstddef>
#include <cstdint>
typedef char16_t ScriptModuleChar;
extern "C" {
#else
#include <stdbool.h>
#include <stdint.h>
typedef uint16_t ScriptModuleChar;
#endif

/* The host's callbacks for one call of a module function; indices are 0-based argument positions. */
typedef struct SCRIPT_MODULE_PARAM {
    int32_t (*get_param_num)(void);
    int32_t (*get_param_int)(int32_t index);
    double (*get_param_double)(int32_t index);
    const char* (*get_param_string)(int32_t index);
    void* (*get_param_data)(int32_t index);
    int32_t (*get_param_table_int)(int32_t index, const char* key);
    double (*get_param_table_double)(int32_t index, const char* key);
    const char* (*get_param_table_string)(int32_t index, const char* key);
    int32_t (*get_param_array_num)(int32_t index);
    int32_t (*get_param_array_int)(int32_t index, int32_t element);
    double (*get_param_array_double)(int32_t index, int32_t element);
    const char* (*get_param_array_string)(int32_t index, int32_t element);
    void (*push_result_int)(int32_t value);
    void (*push_result_double)(double value);
    void (*push_result_string)(const char* value);
    void (*push_result_data)(void* value);
    void (*push_result_table_int)(const char** keys, const int32_t* values, int32_t count);
    void (*push_result_table_double)(const char** keys, const double* values, int32_t count);
    void (*push_result_table_string)(const char** keys, const char** values, int32_t count);
    void (*push_result_array_int)(const int32_t* values, int32_t count);
    void (*push_result_array_double)(const double* values, int32_t count);
    void (*push_result_array_string)(const char** values, int32_t count);
    void (*set_error)(const char* message);
    bool (*get_param_boolean)(int32_t index);
    void (*push_result_boolean)(bool value);
    bool (*get_param_table_boolean)(int32_t index, const char* key);
} SCRIPT_MODULE_PARAM;

typedef struct SCRIPT_MODULE_FUNCTION {
    const ScriptModuleChar* name; /* null ends the array */
    void (*func)(SCRIPT_MODULE_PARAM* param);
} SCRIPT_MODULE_FUNCTION;

typedef struct SCRIPT_MODULE_TABLE {
    const ScriptModuleChar* information;
    SCRIPT_MODULE_FUNCTION* functions;
} SCRIPT_MODULE_TABLE;

#ifdef __cplusplus
}
static_assert(sizeof(SCRIPT_MODULE_TABLE) == 16 && offsetof(SCRIPT_MODULE_TABLE, functions) == 8);
static_assert(sizeof(SCRIPT_MODULE_FUNCTION) == 16 && offsetof(SCRIPT_MODULE_FUNCTION, func) == 8);
static_assert(sizeof(SCRIPT_MODULE_PARAM) == 208);
static_assert(offsetof(SCRIPT_MODULE_PARAM, push_result_int) == 96 && offsetof(SCRIPT_MODULE_PARAM, set_error) == 176);
static_assert(offsetof(SCRIPT_MODULE_PARAM, get_param_table_boolean) == 200);
#endif

#endif
