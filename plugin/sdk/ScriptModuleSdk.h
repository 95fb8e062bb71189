/* The records of script modules: .mod2 files in %Script% (or one folder below it) exporting
 * GetScriptModuleTable, or tables a common plug-in hands to register_script_module. Same conventions as
 * PluginSdk.h (a .mod2 file may export the initialisation functions declared there too), except that the
 * argument and result texts of SCRIPT_MODULE_PARAM are UTF-8. A script reaches the module's functions with
 * obj.module(key), the key being the file name without folder and extension. */
#ifndef MOBRIX_SCRIPT_MODULE_SDK_H
#define MOBRIX_SCRIPT_MODULE_SDK_H

#include "PluginSdk.h"

#ifdef __cplusplus
extern "C" {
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
    const char16_t* name; /* null ends the array; the text stays in the module, valid while it is loaded */
    void (*func)(SCRIPT_MODULE_PARAM* param);
} SCRIPT_MODULE_FUNCTION;

typedef struct SCRIPT_MODULE_TABLE {
    const char16_t* information; /* copied at once; an empty text keeps the module out of the module list */
    SCRIPT_MODULE_FUNCTION* functions;
} SCRIPT_MODULE_TABLE;

MOBRIX_SDK_ASSERT(sizeof(SCRIPT_MODULE_TABLE) == 16, "SCRIPT_MODULE_TABLE size");
MOBRIX_SDK_ASSERT(offsetof(SCRIPT_MODULE_TABLE, functions) == 8, "SCRIPT_MODULE_TABLE.functions");
MOBRIX_SDK_ASSERT(sizeof(SCRIPT_MODULE_FUNCTION) == 16, "SCRIPT_MODULE_FUNCTION size");
MOBRIX_SDK_ASSERT(offsetof(SCRIPT_MODULE_FUNCTION, func) == 8, "SCRIPT_MODULE_FUNCTION.func");
MOBRIX_SDK_ASSERT(sizeof(SCRIPT_MODULE_PARAM) == 208, "SCRIPT_MODULE_PARAM size");
MOBRIX_SDK_ASSERT(offsetof(SCRIPT_MODULE_PARAM, push_result_int) == 96, "SCRIPT_MODULE_PARAM.push_result_int");
MOBRIX_SDK_ASSERT(offsetof(SCRIPT_MODULE_PARAM, set_error) == 176, "SCRIPT_MODULE_PARAM.set_error");
MOBRIX_SDK_ASSERT(offsetof(SCRIPT_MODULE_PARAM, get_param_table_boolean) == 200,
                  "SCRIPT_MODULE_PARAM.get_param_table_boolean");

/* A script module file's table, read once when it loads (it need not outlive that call; the function names
 * and the functions must). */
MOBRIX_PLUGIN_EXPORT SCRIPT_MODULE_TABLE* GetScriptModuleTable(void);

#ifdef __cplusplus
}
#endif

#endif
