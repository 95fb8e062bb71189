#pragma once
// The values written into a run before it and read back after it: the script effect's items (fields of
// obj, or statements of the variable prefix written as one-line literals) and the object's placement and
// time fields. Expression and table items are evaluated apart, in an environment with only the restricted
// libraries, the host's global functions and obj, and enter the prefix as the literal of their value.

namespace Plugin {

class LuaInstance;

namespace ScriptVariables {

// Before the run: the items, then the object fields, then the evaluated items. Throws for an item the
// script cannot receive ("not implement.") and for an expression that fails (naming its key).
void writeBeforeRun(LuaInstance& instance);
// During a run, after the section changed (an API call replaced the image or moved the index): the
// object fields written again.
void writeObjectVariables(LuaInstance& instance);
// After a successful run: the placement back from obj (video effects only).
void readAfterRun(LuaInstance& instance);

}  // namespace ScriptVariables

}  // namespace Plugin
