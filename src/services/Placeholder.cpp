// Keeps the library non-empty until its first service lands.
namespace quorbel {
int servicesLibraryAnchor = 0;
}
