# Finds clang++ for the builds made with it: the sanitised test build and the fuzz targets. Sourced.
# CLANGXX names another one.
clang_cxx() {
  local clang="${CLANGXX:-$(command -v clang++ || command -v clang++-14 || true)}"
  if [[ -z "$clang" ]]; then
    echo "clang++ not found (apt-get install clang, or bash tools/install-deps.sh)" >&2
    return 2
  fi
  echo "$clang"
}
