import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.HexFormat;
import javax.crypto.Cipher;
import javax.crypto.spec.IvParameterSpec;
import javax.crypto.spec.SecretKeySpec;

/**
 * Seals a response as a backend does, with javax.crypto: AES/CBC/PKCS5Padding
 * under the key text's first 16 bytes, the IV those reversed, lower-case hex.
 *   java SealResponse.java KEY TEXT-FILE   prints the sealed text
 */
public final class SealResponse {
  public static void main(String[] args) throws Exception {
    byte[] key = Arrays.copyOf(args[0].getBytes(StandardCharsets.UTF_8), 16);
    byte[] iv = new byte[16];
    for (int i = 0; i < 16; i++) iv[i] = key[15 - i];
    Cipher cipher = Cipher.getInstance("AES/CBC/PKCS5Padding");
    cipher.init(Cipher.ENCRYPT_MODE, new SecretKeySpec(key, "AES"), new IvParameterSpec(iv));
    System.out.print(HexFormat.of().formatHex(cipher.doFinal(Files.readAllBytes(Path.of(args[1])))));
  }
}
