// The module shell: the application object and the order of the module's
// static objects.
#ifndef TARNWICK_MODULE_APP_H_
#define TARNWICK_MODULE_APP_H_

namespace TarnwickLib {

// A small application-object base: a virtual start-up that reports success.
class CModuleApp {
 public:
  virtual ~CModuleApp() = default;
  virtual bool InitInstance() { return true; }
};

// The library's one application object. Its start-up only runs the base's.
class CTarnwickApp : public CModuleApp {
 public:
  CTarnwickApp();
  bool InitInstance() override;
  bool Started() const { return started_; }

 private:
  bool started_ = false;
};

// The application object, for the module's own checks.
CTarnwickApp& TheApp();

}  // namespace TarnwickLib

#endif  // TARNWICK_MODULE_APP_H_
