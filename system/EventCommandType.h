#pragma once
// The event commands that other threads send to the main thread: the code travels as the first
// parameter of the user message posted to the main window, a payload as the second, and
// Event::EventService::processEventCommandMessage runs the command on the main thread.
//
// Payload ownership: the exception of WorkerException and ShowException (a System::Exception::Error made
// with new), the text of ShowError (a std::wstring made with new) and the image of SetClipboardImage (a
// System::OwnedClipboardImage made with new) belong to the message from the moment it is posted; the
// receiver destroys them on every path. The helpers below create them and free them again when the message
// cannot be posted, or when it reaches no main window after all (closed while the message was queued; the
// texts of ShowException and ShowError are then logged, as when the post fails). The image is posted, never
// sent: its sender is a render thread that holds the shared side of the edit lock, and waiting there for a
// main thread that waits for the exclusive side would never end. The payloads of the sent commands (CallEditSection,
// CallEditSectionWithParam) stay the sender's, which waits until the command has run. Thread-safe: any thread may post.

#include <cstdint>
#include <exception>
#include <string>

namespace System {
struct OwnedClipboardImage;
}

namespace Event {

enum class EventCommandType : std::uint32_t {
    RenderVideoEdit = 0,           // payload: frame number
    RenderAudioEdit = 1,           // payload: frame number
    RenderVideoScene = 2,          // payload: frame number
    RenderAudioScene = 3,          // payload: frame number
    UpdateWaveform = 4,            // no payload
    CallEditSection = 5,           // sent; payload: the plug-in's callback
    CallEditSectionWithParam = 6,  // sent; payload: the parameter record
    WorkerException = 7,           // payload: owned exception, thrown again on the main thread
    ShowException = 8,             // payload: owned exception, shown in the exception dialog
    ShowError = 9,                 // payload: owned wide text, shown unchanged in the error dialog
    UpdateLayout = 10,             // no payload
    SetClipboardImage = 11,        // payload: owned image, put on the clipboard
    OutputFileEnd = 12,            // no payload
    ApplicationRestart = 13,       // no payload
    UpdateHistogram = 14,          // no payload
};

// Posts the command to the main window; false when there is no main window to receive it.
bool postEventCommand(EventCommandType code, std::intptr_t payload = 0);
bool postEventCommand(std::uint32_t code, std::intptr_t payload = 0);
// Sends the command to the main window and waits until it has run there (the payload stays the
// sender's); false, at once, when there is no main window to receive it.
bool sendEventCommand(EventCommandType code, std::intptr_t payload);
// Posts a copy of the exception's text (WorkerException or ShowException).
bool postExceptionCommand(EventCommandType code, const std::exception& exception);
// Posts the text of an error dialog (ShowError).
bool postErrorCommand(std::wstring text);
// Posts an image for the clipboard (SetClipboardImage).
bool postClipboardImageCommand(System::OwnedClipboardImage image);

}  // namespace Event
