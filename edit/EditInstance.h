#pragma once
// Edit::EditInstance: the base of classes that reach the edit service; it takes the service's instance when
// the object is constructed. Construct on the main thread, after the edit service.

namespace Edit {

class EditService;

class EditInstance {
public:
    EditInstance();
    EditService* editService() const { return editService_; }

private:
    EditService* editService_;
};

}  // namespace Edit
