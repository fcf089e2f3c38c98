// The table of remembered method lookups: which argument lists it can key, that keys differing in
// any part find nothing of another's, that it keeps every entry as it grows, and that it is
// forgotten with the class table.
#include <string>
#include <vector>

#include "semantic/class_records.h"
#include "semantic/expression_nodes.h"
#include "semantic/method_memo.h"
#include "semantic/type_records.h"
#include "support/arena.h"
#include "support/global.h"
#include "support/identifiers.h"
#include "test_support.h"

namespace {

// Every helper allocates fresh objects from the main arena, so two calls never give the same
// class, type, node or member; the tests rely on this to build keys that differ only by identity.
class MethodMemoTest : public CompilerTest {
 protected:
  void SetUp() override {
    CompilerTest::SetUp();
    // The memo is shared state, so it is emptied after the base setup and before each test;
    // otherwise entries left by an earlier test would change counts such as the expected 2 or
    // 5000.
    forgetRememberedMethods();
  }

  // With withBinaryName false the class has no binaryName, a list that read() refuses to key (the
  // "binary name not made" case).
  ClassDef* newClass(bool withBinaryName = true) {
    auto* cls = arenaNew<ClassDef>(&global.mainArena);
    cls->kind = CLASS_KIND_CLASS;
    cls->name = arenaNew<Identifier>(&global.mainArena);
    if (withBinaryName) cls->binaryName = cls->name;
    return cls;
  }
  // The class reference is already resolved to cls; the resulting type is what read() codes for a
  // class argument.
  Type* classType(ClassDef* cls) {
    auto* ref = arenaNew<ClassRef>(&global.mainArena);
    ref->resolved = cls;
    auto* type = arenaNew<Type>(&global.mainArena);
    type->kind = TK_CLASS;
    type->classRef = ref;
    return type;
  }
  Type* arrayOf(Type* element) {
    auto* type = arenaNew<Type>(&global.mainArena);
    type->kind = TK_ARRAY;
    type->element = element;
    return type;
  }
  // Nodes default to O_ID; nullLiteral passes O_NULL with no type, which read() keys, while an
  // O_ID node with no type is refused.
  ExprNode* value(Type* type, int32_t op = O_ID) {
    auto* node = arenaNew<ExprNode>(&global.mainArena);
    node->op = op;
    node->type = type;
    return node;
  }
  ExprNode* nullLiteral() { return value(nullptr, O_NULL); }
  // An O_ARG tree of the values, leaning right as the parser builds one, or left.
  ExprNode* arguments(const std::vector<ExprNode*>& values, bool leanLeft = false) {
    if (values.empty()) return nullptr;
    // Worked example for values {x, y, z}: leaning right gives ARG(x, ARG(y, z)), leaning left
    // gives ARG(ARG(x, y), z); an empty vector gives nullptr, the empty list.
    ExprNode* tree = leanLeft ? values.front() : values.back();
    for (size_t i = 1; i < values.size(); i++) {
      auto* node = arenaNew<ExprNode>(&global.mainArena);
      node->op = O_ARG;
      if (leanLeft) {
        node->left = tree;
        node->right = values[i];
      } else {
        node->left = values[values.size() - 1 - i];
        node->right = tree;
      }
      tree = node;
    }
    return tree;
  }
  // Fails the test, without stopping it, if the list cannot be keyed, then copies out count()
  // codes.
  std::vector<uint64_t> codesOf(ExprNode* list) {
    CallSignature signature;
    EXPECT_TRUE(signature.read(list));
    return std::vector<uint64_t>(signature.codes(), signature.codes() + signature.count());
  }
  Member* newMember() { return arenaNew<Member>(&global.mainArena); }
};

// Each case states whether read() keys the list and, if so, how many codes it gives; counts are
// not checked for refused lists.
TEST_F(MethodMemoTest, ArgumentListsKeyed) {
  ClassDef* string = newClass();
  ClassDef* unsettled = newClass(false);
  ClassDef* missing = newClass();
  // An error-kind class stands for one that was not found.
  missing->kind = CLASS_KIND_ERROR;
  auto* unresolved = arenaNew<ClassRef>(&global.mainArena);
  Type* unresolvedType = classType(nullptr);
  // The type's reference is replaced by a fresh ClassRef whose resolved field is never set.
  unresolvedType->classRef = unresolved;
  struct Case {
    const char* name;
    ExprNode* list;
    bool keyed;
    int32_t count;
  };
  // One bad argument refuses the whole list: the error type is refused even with a good int after
  // it.
  const Case cases[] = {
      {"none", nullptr, true, 0},
      {"one int", value(&intType), true, 1},
      {"class, array, null", arguments({value(classType(string)), value(arrayOf(&intType)), nullLiteral()}), true, 3},
      {"leaning left", arguments({value(&longType), value(&charType), value(&doubleType)}, true), true, 3},
      {"unresolved class", arguments({value(&intType), value(unresolvedType)}), false, 0},
      {"binary name not made", value(classType(unsettled)), false, 0},
      {"class not found", value(classType(missing)), false, 0},
      {"void", value(&voidType), false, 0},
      {"error", arguments({value(&errorType), value(&intType)}), false, 0},
      {"no type", value(nullptr), false, 0},
  };
  for (const Case& c : cases) {
    CallSignature signature;
    EXPECT_EQ(signature.read(c.list), c.keyed) << c.name;
    if (c.keyed) EXPECT_EQ(signature.count(), c.count) << c.name;
  }
}

TEST_F(MethodMemoTest, CodesTellTypesApart) {
  ClassDef* a = newClass();
  ClassDef* b = newClass();
  std::vector<std::vector<uint64_t>> lists = {
      codesOf(value(&intType)),
      codesOf(value(&longType)),
      codesOf(value(arrayOf(&intType))),
      codesOf(value(arrayOf(arrayOf(&intType)))),
      codesOf(value(classType(a))),
      codesOf(value(classType(b))),
      codesOf(value(arrayOf(classType(a)))),
      codesOf(nullLiteral()),
      codesOf(arguments({value(&intType), value(&longType)})),
      codesOf(arguments({value(&longType), value(&intType)})),
  };
  // All 45 pairs of the ten lists must differ, including (int, long) against (long, int), so order
  // is part of the key.
  for (size_t i = 0; i < lists.size(); i++)
    for (size_t j = i + 1; j < lists.size(); j++) EXPECT_NE(lists[i], lists[j]) << i << " and " << j;
  // Either leaning of one list reads in source order; a class type read twice gives one code.
  EXPECT_EQ(codesOf(arguments({value(&intType), value(&longType), value(&charType)})),
            codesOf(arguments({value(&intType), value(&longType), value(&charType)}, true)));
  EXPECT_EQ(codesOf(value(classType(a))), codesOf(value(classType(a))));
}

// The key is class, name and signature together; changing any one part alone must miss, and a null
// name is a key of its own, used here for a constructor.
TEST_F(MethodMemoTest, RecallsOnlyItsOwnKey) {
  ClassDef* a = newClass();
  ClassDef* b = newClass();
  auto* print = arenaNew<Identifier>(&global.mainArena);
  auto* write = arenaNew<Identifier>(&global.mainArena);
  CallSignature one;
  CallSignature two;
  CallSignature none;
  ASSERT_TRUE(one.read(value(&intType)));
  ASSERT_TRUE(two.read(arguments({value(&intType), value(&intType)})));
  ASSERT_TRUE(none.read(nullptr));
  EXPECT_EQ(recallMethod(a, print, one), nullptr);
  Member* chosen = newMember();
  // Only the chosen member is checked; the other two fields of the entry are just filled in.
  rememberMethod(a, print, one, {chosen, chosen, nullptr});
  const RememberedMethod* found = recallMethod(a, print, one);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->chosen, chosen);
  EXPECT_EQ(recallMethod(b, print, one), nullptr);
  EXPECT_EQ(recallMethod(a, write, one), nullptr);
  EXPECT_EQ(recallMethod(a, nullptr, one), nullptr);
  EXPECT_EQ(recallMethod(a, print, two), nullptr);
  EXPECT_EQ(recallMethod(a, print, none), nullptr);
  Member* constructor = newMember();
  rememberMethod(a, nullptr, none, {constructor, constructor, nullptr});
  // The constructor entry and the print entry of the same class are both still found.
  EXPECT_EQ(recallMethod(a, nullptr, none)->chosen, constructor);
  EXPECT_EQ(recallMethod(a, print, one)->chosen, chosen);
  EXPECT_EQ(rememberedMethodCount(), 2);
}

TEST_F(MethodMemoTest, KeepsEveryEntryAsItGrowsAndForgets) {
  // 5000 entries make the table grow many times, and each must still be found afterwards.
  constexpr int32_t COUNT = 5000;
  std::vector<ClassDef*> classes;
  std::vector<Member*> members;
  auto* name = arenaNew<Identifier>(&global.mainArena);
  for (int32_t i = 0; i < COUNT; i++) {
    classes.push_back(newClass());
    members.push_back(newMember());
    CallSignature signature;
    ASSERT_TRUE(signature.read(i % 2 == 0 ? value(classType(classes[i])) : nullptr));
    // Entries i = 2k and 2k + 1 both go under classes[2k], differing only by signature: even i
    // takes a one-argument list of its own class type, odd i the empty list. For example, i = 3
    // stores under classes[2] with no arguments.
    rememberMethod(classes[i / 2 * 2], name, signature, {members[i], nullptr, nullptr});
  }
  EXPECT_EQ(rememberedMethodCount(), COUNT);
  for (int32_t i = 0; i < COUNT; i++) {
    CallSignature signature;
    ASSERT_TRUE(signature.read(i % 2 == 0 ? value(classType(classes[i])) : nullptr));
    const RememberedMethod* found = recallMethod(classes[i / 2 * 2], name, signature);
    ASSERT_NE(found, nullptr) << i;
    EXPECT_EQ(found->chosen, members[i]) << i;
  }
  forgetRememberedMethods();
  EXPECT_EQ(rememberedMethodCount(), 0);
  CallSignature none;
  ASSERT_TRUE(none.read(nullptr));
  // Class 0 with the empty list was the key of entry 1, so this miss shows that forgetting removed
  // it.
  EXPECT_EQ(recallMethod(classes[0], name, none), nullptr);
}

}  // namespace
