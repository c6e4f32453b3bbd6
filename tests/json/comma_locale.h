// A comma-decimal C library locale for one test: while it is in force, the C
// library reads "1.5" as 1 and prints 1.5 as "1,5", as in a host that called
// setlocale(LC_ALL, "") in a German environment.
//
// Where the locale is not installed it is built with localedef into a
// temporary folder that LOCPATH names; where it cannot be had at all, the
// test skips with the reason:
//
//   CommaLocale comma;
//   if (!comma.Entered()) GTEST_SKIP() << comma.Problem();
#ifndef TARNWICK_TESTS_JSON_COMMA_LOCALE_H_
#define TARNWICK_TESTS_JSON_COMMA_LOCALE_H_

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace tarnwick_test {

class CommaLocale {
 public:
  CommaLocale() {
    const char* current = std::setlocale(LC_ALL, nullptr);
    saved_ = current != nullptr ? current : "C";
    if (!Enter()) {
      std::setlocale(LC_ALL, saved_.c_str());
      return;
    }
    if (std::string(std::localeconv()->decimal_point) != ",") {
      problem_ = std::string("locale ") + kName + " does not use a decimal comma";
      std::setlocale(LC_ALL, saved_.c_str());
      return;
    }
    entered_ = true;
  }

  ~CommaLocale() {
    std::setlocale(LC_ALL, saved_.c_str());
    if (!folder_.empty()) {
      RestoreLocPath();
      std::error_code ignored;
      std::filesystem::remove_all(folder_, ignored);
    }
  }

  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;

  bool Entered() const { return entered_; }
  const std::string& Problem() const { return problem_; }

  // The variables a child process needs to run in the same locale, as a
  // shell prefix ("LOCPATH=... LC_ALL=de_DE.UTF-8 ").
  std::string Environment() const {
    std::string env;
    if (!folder_.empty()) env += "LOCPATH='" + folder_ + "' ";
    return env + "LC_ALL=" + kName + " ";
  }

 private:
#ifdef _WIN32
  static constexpr const char* kName = "German_Germany.1252";

  bool Enter() {
    if (std::setlocale(LC_ALL, kName) != nullptr) return true;
    problem_ = std::string("the C library has no locale ") + kName;
    return false;
  }

  void RestoreLocPath() {}
#else
  static constexpr const char* kName = "de_DE.UTF-8";

  bool Enter() {
    if (std::setlocale(LC_ALL, kName) != nullptr) return true;
    if (!Build()) return false;
    const char* old = std::getenv("LOCPATH");
    hadLocPath_ = old != nullptr;
    if (hadLocPath_) oldLocPath_ = old;
    setenv("LOCPATH", folder_.c_str(), 1);
    if (std::setlocale(LC_ALL, kName) != nullptr) return true;
    problem_ = std::string("localedef built ") + kName + " but setlocale does not take it";
    return false;
  }

  // Builds the locale into a fresh temporary folder.
  bool Build() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/tarnwick-locale-XXXXXX";
    if (mkdtemp(&pattern[0]) == nullptr) {
      problem_ = "cannot make a temporary folder for a comma-decimal locale";
      return false;
    }
    folder_ = pattern;
    std::string command =
        "localedef -i de_DE -f UTF-8 -c '" + folder_ + "/" + kName + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
      problem_ = std::string("no comma-decimal locale: ") + kName +
                 " is not installed and localedef cannot build it (needs the locales package)";
      return false;
    }
    return true;
  }

  void RestoreLocPath() {
    if (hadLocPath_) {
      setenv("LOCPATH", oldLocPath_.c_str(), 1);
    } else {
      unsetenv("LOCPATH");
    }
  }
#endif

  std::string saved_;
  std::string problem_;
  std::string folder_;
  std::string oldLocPath_;
  bool hadLocPath_ = false;
  bool entered_ = false;
};

}  // namespace tarnwick_test

#endif  // TARNWICK_TESTS_JSON_COMMA_LOCALE_H_
