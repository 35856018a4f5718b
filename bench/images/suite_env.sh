# Sourced by the image benchmarks: an isolated suite environment for Trimbel
# in "$work/env", and "$work/suite.sh", which runs a command inside it.
# Needs $work and $bin set.
envdir="$work/env"
mkdir -p "$envdir/run"
chmod 700 "$envdir/run"
{
  echo "export HOME='$envdir/home' XDG_CONFIG_HOME='$envdir/config' XDG_DATA_HOME='$envdir/data'"
  echo "export XDG_RUNTIME_DIR='$envdir/run' XDG_DOCUMENTS_DIR='$envdir/docs' VELMORA_SIM='$envdir/sim'"
  echo 'exec "$@"'
} > "$work/suite.sh"
sh "$work/suite.sh" "$bin/velmora-sim" init > /dev/null
