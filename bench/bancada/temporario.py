"""The command's private folder, in TMPDIR, removed when the command ends however it ends."""

import contextlib
import shutil
import tempfile


@contextlib.contextmanager
def pasta_temporaria():
    pasta = tempfile.mkdtemp(prefix="quilvar-campanha-")
    try:
        yield pasta
    finally:
        shutil.rmtree(pasta, ignore_errors=True)
