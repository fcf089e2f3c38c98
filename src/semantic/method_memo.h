// The method lookups already answered, by the class searched, the name and the argument types: a
// call of println(int) on a PrintStream is searched once in a compile, not once per call. Only a
// search whose answer cannot differ from one call to the next is remembered; name lookup says
// which (name_lookup.cpp).
#pragma once

#include <cstdint>

#include "support/frame_stack.h"

struct ClassDef;
struct ExprNode;
struct Identifier;
struct Member;
struct Package;

// The argument types of a call in source order, one code each: a primitive kind or a resolved
// class, with its array dimensions, or the null literal. Two calls of the same codes match the
// same parameter lists.
class CallSignature {
 public:
  // False when an argument's type is none of those (unresolved, erroneous, void): the call is
  // then searched, never remembered.
  bool read(const ExprNode* arguments);
  int32_t count() const { return codes_.size(); }
  const uint64_t* codes() const { return count() > 0 ? &codes_[0] : nullptr; }

 private:
  FrameStack<uint64_t, 16> codes_;
};

struct RememberedMethod {
  Member* chosen;
  Member* firstByName;  // the first method of the name the search met (see lookupMethod)
  // Not null: the answer holds only for calls from classes of the sources outside this package.
  const Package* hiddenPackage;
};

// What was remembered for the class, name (null: constructors) and argument types; null if
// nothing was.
const RememberedMethod* recallMethod(const ClassDef* cls, const Identifier* name, const CallSignature& signature);
void rememberMethod(const ClassDef* cls, const Identifier* name, const CallSignature& signature,
                    const RememberedMethod& answer);
// With the class table emptied, the classes the answers name are gone.
void forgetRememberedMethods();
int32_t rememberedMethodCount();
