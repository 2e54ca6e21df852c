#include "apps/convert/mupdf_context.h"

#include <mupdf/fitz.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace convert {

namespace {

// Caches (fonts, decoded images) are kept up to this share of the budget.
constexpr std::size_t kStoreShare = 8;

// Each block carries its size in front, so that freeing it gives it back.
constexpr std::size_t kHeader = 16;

using Budget = MupdfBudget;

bool Take(Budget& budget, std::size_t bytes) {
  std::size_t used = budget.used.load(std::memory_order_relaxed);
  do {
    if (bytes > budget.most || used + bytes > budget.most) {
      budget.refused.store(true);
      return false;
    }
  } while (!budget.used.compare_exchange_weak(used, used + bytes, std::memory_order_relaxed));
  return true;
}

void* Allocate(void* user, std::size_t size) {
  Budget& budget = *static_cast<Budget*>(user);
  if (!Take(budget, size + kHeader)) return nullptr;
  auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
  if (!block) {
    budget.used -= size + kHeader;
    return nullptr;
  }
  std::memcpy(block, &size, sizeof size);
  return block + kHeader;
}

void Free(void* user, void* pointer) {
  if (!pointer) return;
  auto* block = static_cast<unsigned char*>(pointer) - kHeader;
  std::size_t size = 0;
  std::memcpy(&size, block, sizeof size);
  static_cast<Budget*>(user)->used -= size + kHeader;
  std::free(block);
}

void* Reallocate(void* user, void* pointer, std::size_t size) {
  if (!pointer) return Allocate(user, size);
  if (size == 0) {
    Free(user, pointer);
    return nullptr;
  }
  auto* block = static_cast<unsigned char*>(pointer) - kHeader;
  std::size_t old = 0;
  std::memcpy(&old, block, sizeof old);
  Budget& budget = *static_cast<Budget*>(user);
  if (size > old && !Take(budget, size - old)) return nullptr;
  auto* moved = static_cast<unsigned char*>(std::realloc(block, size + kHeader));
  if (!moved) {
    if (size > old) budget.used -= size - old;
    return nullptr;
  }
  if (size < old) budget.used -= old - size;
  std::memcpy(moved, &size, sizeof size);
  return moved + kHeader;
}

// The library's warnings and errors would go to standard error; the caller
// says what went wrong in its own words.
void Quiet(void*, const char*) {}

}  // namespace

MupdfContext::MupdfContext(MupdfBudget& budget, int sharing) {
  const fz_alloc_context alloc{&budget, Allocate, Reallocate, Free};
  // Used by one thread only: no locks.
  ctx_ = fz_new_context(&alloc, nullptr, budget.most / kStoreShare / static_cast<std::size_t>(std::max(sharing, 1)));
  if (!ctx_) return;
  fz_set_warning_callback(ctx_, Quiet, nullptr);
  fz_set_error_callback(ctx_, Quiet, nullptr);
  // Drawings without smoothing, so that they stay crisp when cut to black
  // and white; pictures keep their greys. Text is smoothed into a mask of
  // its own (text_ink.cpp).
  fz_set_graphics_aa_level(ctx_, 0);
  fz_set_text_aa_level(ctx_, 8);
}

MupdfContext::~MupdfContext() {
  if (ctx_) fz_drop_context(ctx_);
}

}  // namespace convert
