// The storage layer's routines that the table engine shares but the library
// does not export: file names and style, directory and items records, stored
// external paths.  Their contracts are with their definitions
// (tabledb/storage*.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

void tavbd0_(const char *tavo_dir, const char *owner, char *path, size_t tavo_dir_len,
             size_t owner_len, size_t path_len);
void tavbp0_(const char *owner, const int32_t *style83, const int32_t *number, char *internal,
             size_t owner_len, size_t internal_len);
void tavbf0_(const char *internal, const char *tavo_dir, const int32_t *kind, char *path,
             size_t internal_len, size_t tavo_dir_len, size_t path_len);
void tavo83_(const char *owner, const char *dir, int32_t *decision, size_t owner_len,
             size_t dir_len);
void resettavo83_(void);
void tavod0_(const char *path, const int32_t *access, int32_t *unit, int32_t *status,
             size_t path_len);
void tavscd_(const int32_t *unit, const char *name, void *record, int32_t *recno, size_t name_len);
void irddir_(const int32_t *unit, void *record, const int32_t *record_len, const int32_t *recno,
             int32_t *status);
void iwtdir_(const int32_t *unit, void *record, const int32_t *record_len, const int32_t *recno,
             int32_t *status);
void irditm_(const int32_t *unit, void *record, const int32_t *record_len, const int32_t *recno,
             int32_t *status);
void iwtitm_(const int32_t *unit, void *record, const int32_t *record_len, const int32_t *recno,
             int32_t *status);
void tavnp0_(const char *tavo_dir, char *path, size_t tavo_dir_len, size_t path_len);
void tavxn0_(const char *tavo_dir, const char *path, char *stored, size_t tavo_dir_len,
             size_t path_len, size_t stored_len);

}  // extern "C"
