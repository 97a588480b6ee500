"""Files and folders as the campaign writes them: a file is written under a temporary name in
its own folder and renamed onto its name only when whole, so that a reader sees the old file or
the new one, never a part; an output folder is new, or one that an earlier campaign marked as
its own, and nothing in it is removed that a campaign did not put there."""

import contextlib
import fcntl
import os
import shutil
import tempfile

from .erros import Falha

MARCA = ".quilvar-campanha"  # the file that marks a folder as a campaign's own
UMASK = os.umask(0o022)
os.umask(UMASK)
TEXTO_DA_MARCA = "a folder of quilvar's campaign (bench/campanha.py): its files are replaced\n"


@contextlib.contextmanager
def arquivo_atomico(caminho):
    """An open binary file that becomes caminho, through a temporary file beside it renamed
    onto caminho once the block has written it and it is closed: on any failure, or a stop, the
    temporary file is removed and caminho is as it was."""
    pasta = os.path.dirname(caminho) or "."
    descritor, temporario = tempfile.mkstemp(prefix="." + os.path.basename(caminho) + ".",
                                             suffix=".tmp", dir=pasta)
    try:
        os.fchmod(descritor, 0o666 & ~UMASK)  # as an open() would make it, not mkstemp's 0600
        with os.fdopen(descritor, "wb") as arquivo:
            yield arquivo
        os.replace(temporario, caminho)
    except BaseException:
        with contextlib.suppress(OSError):
            os.unlink(temporario)
        raise


def escreve_atomico(caminho, dados):
    """Writes dados (str or bytes) to caminho, whole or not at all (arquivo_atomico)."""
    with arquivo_atomico(caminho) as arquivo:
        arquivo.write(dados.encode("utf-8") if isinstance(dados, str) else dados)


def pasta_marcada(caminho):
    """Makes caminho the campaign's output folder and returns the path of its mark. A folder
    that does not exist is made; one that exists must be empty or hold the mark of an earlier
    campaign, else Falha: the campaign never writes over a folder of someone else's."""
    if os.path.lexists(caminho) and not os.path.isdir(caminho):
        raise Falha(f"{caminho}: exists and is not a folder")
    marca = os.path.join(caminho, MARCA)
    if os.path.isdir(caminho):
        if not os.path.isfile(marca) and os.listdir(caminho):
            raise Falha(f"{caminho}: a folder that no campaign made (it has no {MARCA}): "
                        "give a new folder")
    else:
        os.makedirs(caminho)
    if not os.path.isfile(marca):
        escreve_atomico(marca, TEXTO_DA_MARCA)
    return marca


@contextlib.contextmanager
def trava(marca):
    """Holds an exclusive lock on the folder's mark: two campaigns writing into one folder
    write one after the other, and the folder holds the files of one of them."""
    with open(marca, "rb") as arquivo:
        fcntl.flock(arquivo, fcntl.LOCK_EX)
        yield


def substitui_pasta(nova, destino):
    """Puts the folder nova in the place of destino, and removes the destino that stood there
    (made by an earlier campaign, in a folder marked as the campaign's). Between the two
    renames, destino is briefly absent, never half made."""
    velha = None
    if os.path.lexists(destino):
        velha = tempfile.mkdtemp(prefix=".velha-", dir=os.path.dirname(destino))
        os.rename(destino, os.path.join(velha, "pasta"))
    os.rename(nova, destino)
    if velha is not None:
        shutil.rmtree(velha)


def remove_de(pasta, nome):
    """Removes pasta/nome, which the campaign made, if it is there."""
    caminho = os.path.join(pasta, nome)
    if os.path.isdir(caminho) and not os.path.islink(caminho):
        shutil.rmtree(caminho)
    else:
        with contextlib.suppress(FileNotFoundError):
            os.unlink(caminho)
